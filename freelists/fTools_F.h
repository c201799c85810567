// SPDX-License-Identifier: MIT
// The tools panel beside the frequency reports: the items filtering tree above the respondents one.
#pragma once

#include <QWidget>

class QSplitter;
class TfrmToolsTree;

/// \brief The two filtering trees, "Items - Filtering" (293 pixels high at start) above "Respondents -
/// Filtering", with a splitter between them. It moves between the two frequency tabs as they are shown.
class TfrmTools : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmTools(QWidget* parent = nullptr);

    TfrmToolsTree* ItemsTree() const { return m_itemsTree; }
    TfrmToolsTree* RespondentsTree() const { return m_respondentsTree; }

private:
    QSplitter* Splitter1 = nullptr;
    TfrmToolsTree* m_itemsTree = nullptr;
    TfrmToolsTree* m_respondentsTree = nullptr;
};
