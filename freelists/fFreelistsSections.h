// SPDX-License-Identifier: MIT
// The dialog that picks which sections of a second free-list file File/Add Freelists merges.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;

/// \brief One check box per section and "All Sections". Section flags: 1 title, 2 item variables, 4 item
/// data, 8 respondent variables, 16 respondent data, 64 free lists (pile sorts, 32, have no box).
class TfrmFreelistsSections : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFreelistsSections(QWidget* parent = nullptr);

    /// In: the sections found; out: the sections ticked on OK, else none. Returns mrOk or mrCancel.
    static int Execute(unsigned char& sections);

    /// Boxes are enabled exactly for the flags given; "All Sections" starts ticked and ticks every enabled
    /// box.
    void SetAvailable(unsigned char sections);
    unsigned char Chosen() const;
    QCheckBox* Box(unsigned char flag) const;
    QCheckBox* AllBox() const { return cbAll; }

private:
    void cbAllClick();

    std::array<QCheckBox*, 6> m_boxes{};
    QCheckBox* cbAll = nullptr;
};
