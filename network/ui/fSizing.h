// SPDX-License-Identifier: MIT
// The size dialog of a map: one size for the selected nodes, or a size per category of an attribute.
#pragma once

#include "network/ui/fAttributeStyling.h"

class QLineEdit;
struct TSizingTestAccess;

/// \brief "Size": "Size (height) of node symbol in pixels:" with an edit, or the categories in two columns
/// "Size" and "Category".
class TfrmSizing : public TfrmAttributeStyling
{
    Q_OBJECT
public:
    explicit TfrmSizing(const TSubjects& subjects);

    /// As the colour dialog, with a size as the single value (shown limited to 4..1000).
    static int Execute(const TSubjects& subjects, QString& attribute, TCategoryList& categories, int& size);

protected:
    TCategoryList DefaultValues(const QStringList& values, bool numeric) override;
    void ShowValue(QTreeWidgetItem* item, int value) override;
    bool PickValue(int& value) override;
    void AttributeChosen(bool allNodes) override;
    void btnOKClick() override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edSize = nullptr;

    friend struct TSizingTestAccess;
};
