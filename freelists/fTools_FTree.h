// SPDX-License-Identifier: MIT
// One attribute filtering tree: the attributes of the items or of the respondents with their values, ticked
// to enable the rows that pass under AND, OR or REPLACE.
#pragma once

#include "core/uAttributeFilter.h"

#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TSubjects;

/// \brief A filtering tree. Every change of the ticks at once sets the enabled flags of the table's rows,
/// then tells the display window through OnFilterChanged.
class TfrmToolsTree : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmToolsTree(QWidget* parent = nullptr, bool topSpacer = true);

    void SetCaption(const QString& caption);
    QString Caption() const;
    /// Rebuilds the tree from the table (remembered, not owned) with every node ticked; the rows' enabled
    /// flags are not touched. Fewer than 3 variables: expanded, no "OR"; otherwise collapsed, "OR" shown.
    void Fill(TSubjects* subjects);
    /// Rebuilds the tree from the table after an edit was taken over, keeping the ticks by attribute and
    /// value (names and values compared ignoring case): a new value of an attribute whose values were all
    /// ticked comes ticked, else unticked; a new attribute comes unticked. While the ticks filter (some node
    /// unticked), the filter is applied to the rows again and true is returned; with every node ticked the
    /// rows keep the flags the edit gave them. A flag the user typed against the filter (one the edit
    /// changed from what the filter had left) is the user's own decision on that row and stays, as do the
    /// decisions typed before (KeepTypedFlags); a change of the ticks by the user sets every row anew.
    /// Attributes shown open stay open.
    bool FillKeepingTicks(TSubjects* subjects);
    /// Sets every row's enabled flag from the ticks: the user's change of the ticks, which ends the
    /// decisions typed before.
    void ApplyFilter();
    /// Sets every row's enabled flag from the ticks under the logic now chosen, with the decisions typed
    /// before on top: the user's change of the logic while the ticks filter.
    void ApplyLogic();
    /// The IDs whose typed flag is kept over the ticks.
    const TRowDecisions& TypedDecisions() const { return m_typed; }
    /// The ticks as the filter sees them.
    TAttributeFilter Filter() const;

    /// A click on a node's box or label: toggles it and carries the tick (the user's click).
    void ClickNode(QTreeWidgetItem* node);
    void CheckAll();
    void UncheckAll();

    TSubjects* Subjects() const { return m_subjects; }
    /// Points the tree at the table in a study object that replaces the one it was filled from, the table
    /// as it was: ticks, typed decisions and flags stand. Every replacement of the study passes its tables
    /// on, so that the tree never sets the flags of a study that is gone.
    void SetSubjects(TSubjects* subjects) { m_subjects = subjects; }

    /// Called after every change of the ticks has been applied to the rows.
    std::function<void()> OnFilterChanged;
    /// Asked when the user picks another logic while the ticks filter, before it sets any row: takes an edit
    /// not yet taken over over, so that a flag typed there counts as the user's decision. False (the edit
    /// refused) keeps the logic as it was.
    std::function<bool()> OnLogicChanging;
    /// Raised after the display window has been told of a change, when set.
    std::function<void(TfrmToolsTree*)> OnSelectionRequest;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The tests reach the widgets through it (tests/freelists/ToolsTreeTestAccess.h).
    friend struct TToolsTreeTestAccess;

    QTreeWidget* Tree() const { return tvCategories; }
    QRadioButton* AndButton() const { return cbANDLogic; }
    QRadioButton* OrButton() const { return cbORLogic; }
    QRadioButton* ReplaceButton() const { return cbReplaceLogic; }
    QMenu* PopupMenu() const { return PopupMenu1; }

    /// The Up or Down arrow key released in the tree.
    void ArrowKeyReleased();
    void Propagate(QTreeWidgetItem* node);
    void RecomputeFlags();
    void CopyLogic();
    void TellDisplay();

    QLabel* lbCategoriesCaption = nullptr;
    QTreeWidget* tvCategories = nullptr;
    QRadioButton* cbANDLogic = nullptr;
    QRadioButton* cbORLogic = nullptr;
    QRadioButton* cbReplaceLogic = nullptr;
    QMenu* PopupMenu1 = nullptr;
    TSubjects* m_subjects = nullptr;
    bool m_propagationDone = false;
    bool m_orMode = false;
    bool m_andMode = false;
    bool m_noneChecked = false;
    bool m_someAttributeChecked = false;
    /// Flags typed against the ticks, kept over them until the ticks change.
    TRowDecisions m_typed;
    /// The flags as the tree last left them, by lower-cased ID: an edit that changed one typed it.
    QHash<QString, bool> m_filterFlags;
};
