// SPDX-License-Identifier: MIT
// The groups dialog: respondent attributes and their values with check marks, and the statistics to report.
#pragma once

#include "core/uFreelistsStats.h"

#include <QDialog>

#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFreelistsObject;

/// \brief The dialog "Groups", one instance for the whole run. Its tree and its three boxes are the group
/// definition of every frequency run, whether the dialog was left with OK or Cancel.
class TfrmGroups : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGroups(QWidget* parent = nullptr);

    /// Rebuilds the tree from the respondents' attributes, every node unchecked, "Frequency" alone chosen.
    /// Nothing without data.
    void Fill(const TFreelistsObject* data);
    /// Empties the tree, chooses "Frequency" alone and clears Changed.
    void Reset();
    /// Unchecks every node; checks "Frequency", unchecks "Average Rank" and "Salience".
    void ResetStatistics();
    /// Bits of the chosen statistics: 1 Frequency, 2 Average Rank, 4 Salience.
    int StatisticsToReport() const;
    /// The tree as the statistics read it: every variable with its values and their check marks.
    std::vector<TGroupVariable> Groups() const;
    bool Changed() const { return m_changed; }

    /// Items/Compare Groups: shows the dialog modally; true when it closed with OK, so that the reports
    /// must be recomputed. (After Cancel the changes stay and count at the next run.)
    bool CompareGroups();

    /// Toggles a node as a click on its box or label does, and carries the mark to its children or parent.
    void ClickNode(QTreeWidgetItem* node);

private:
    /// The tests reach the widgets through it (tests/freelists/GroupsTestAccess.h).
    friend struct TGroupsTestAccess;

    QTreeWidget* Tree() const { return tvGroups; }
    QCheckBox* FrequencyBox() const { return cbFrequency; }
    QCheckBox* AverageRankBox() const { return cbAverageRank; }
    QCheckBox* SalienceBox() const { return cbSalience; }
    QPushButton* OkButton() const { return btnOK; }
    QPushButton* CancelButton() const { return btnCancel; }
    QPushButton* ResetButton() const { return btnReset; }
    QMenu* PopupMenu() const { return m_popup; }
    QAction* CheckAllAction() const { return m_checkAll; }
    QAction* UncheckAllAction() const { return m_uncheckAll; }
    QAction* ExpandAllAction() const { return m_expandAll; }
    QAction* CollapseAllAction() const { return m_collapseAll; }

    void StatisticsBoxClick();
    void btnOKClick();
    void ShowPopup(const QPoint& position);

    const TFreelistsObject* m_data = nullptr;
    QTreeWidget* tvGroups = nullptr;
    QCheckBox* cbFrequency = nullptr;
    QCheckBox* cbAverageRank = nullptr;
    QCheckBox* cbSalience = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnReset = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_expandAll = nullptr;
    QAction* m_collapseAll = nullptr;
    QAction* m_checkAll = nullptr;
    QAction* m_uncheckAll = nullptr;
    bool m_changed = false;
    bool m_propagating = false; ///< keeps the propagation from running again while it changes marks
};
