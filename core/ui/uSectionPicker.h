// SPDX-License-Identifier: MIT
// The dialog both programs show to pick which sections of a second data file are added.
#pragma once

#include <QDialog>

#include <span>
#include <vector>

class QCheckBox;

/// One check box of a section picker: its object name, caption, section flag and whether it is shown.
struct TSectionBoxSpec
{
    const char* name;
    const char* caption;
    unsigned char flag;
    bool shown = true;
};

/// \brief One check box per section and "All Sections" below them. Each program names its sections; the
/// boxes are enabled for the sections found, "All Sections" ticks or unticks every enabled box, and OK
/// hands back the flags of the ticked ones.
class TSectionPicker : public QDialog
{
    Q_OBJECT
public:
    /// Boxes are enabled exactly for the flags given; "All Sections" starts ticked and ticks every enabled
    /// box.
    void SetAvailable(unsigned char sections);
    unsigned char Chosen() const;

protected:
    TSectionPicker(const QString& caption, std::span<const TSectionBoxSpec> boxes, QWidget* parent);

    /// Shows the picker modally. In: the sections found; out: the sections ticked on OK, else none. Returns
    /// mrOk or mrCancel.
    static int ExecutePicker(TSectionPicker& dialog, unsigned char& sections);

private:
    /// The tests reach the boxes through it (tests/common/SectionPickerTestAccess.h).
    friend struct TSectionPickerTestAccess;

    /// The box of a section flag, or null.
    QCheckBox* Box(unsigned char flag) const;
    QCheckBox* AllBox() const { return cbAll; }
    void cbAllClick();

    std::vector<TSectionBoxSpec> m_specs;
    std::vector<QCheckBox*> m_boxes;
    QCheckBox* cbAll = nullptr;
};
