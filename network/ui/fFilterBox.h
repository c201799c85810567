// SPDX-License-Identifier: MIT
// One condition of a map panel: a variable, its values as check-marked categories, a join to the next box
// and, in the cluster panel, a colour for each category.
#pragma once

#include "network/DGraphs.h"
#include "network/uFilterBoxModel.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;
class QListWidget;
class QListWidgetItem;
class QToolButton;

/// \brief A condition box (210 x 116 at start). It knows nothing of the attribute table: it works on the
/// column text ("name=value" lines) its panel hands it, and reports every change through three events.
class TfrmFilterBox : public QWidget
{
    Q_OBJECT
public:
    using TBoxChange = std::function<void()>;
    using TBoxClose = std::function<void(TfrmFilterBox*)>;
    using TJoinChange = std::function<void(TfrmFilterBox*, bool joined)>;

    /// The height of a box at start and after "Restore".
    static constexpr int NormalHeight = 116;
    /// The fixed height of a category row.
    static constexpr int ItemHeight = 16;

    explicit TfrmFilterBox(QWidget* parent = nullptr);

    /// Stores and merges the text, lists the variables and leaves none chosen.
    void SetColumnText(const QString& text);
    /// Takes a new text (nothing when it equals the last one): the lists hold what it holds, the chosen
    /// variable stays chosen (also when it left the table, for the panel to name), and its categories are
    /// those of the new text, each keeping its check mark (new ones ticked only when all were).
    void RefreshColumnText(const QString& text);
    /// Replaces the join list, keeping the chosen index.
    void SetJoinItems(const QStringList& items);
    void SetCallbacks(TJoinChange joinChange, TBoxClose boxClose, TBoxChange boxChange);
    void HideCloseButton();
    void ShowCloseButton();
    /// No join chosen, without raising the join event.
    void ClearJoin();
    /// Shows the colour square: from now on categories carry colours.
    void ShowColorChooser();
    void SetJoinVisible(bool visible);
    /// Chooses the variable at the index (when there is one), fills its categories and raises the change.
    void SelectVariable(int index);
    /// Chooses the key variable (any case; "ID" unless the table names its key otherwise) with every
    /// category checked, without raising an event.
    void SelectIDVariable(const QString& keyName = QStringLiteral("ID"));

    /// Chooses the variable by name (added to the list when the columns do not hold it), ticks exactly the
    /// values given among its categories and chooses the join, without raising an event.
    void RestoreState(const QString& variable, const QStringList& checked, const QString& join);

    QString GetVariable() const;
    QString GetJoin() const;
    /// The checked categories in list order.
    QStringList GetCheckedCategories() const;
    bool IsComplete() const;
    /// The colour text of each checked category in list order (black when it carries none).
    QStringList GetCheckedColors() const;

    /// "Maximize": grows the box to show every category.
    void sbMaximizeClick();
    /// "Restore": back to the normal height.
    void sbMinimizeClick();
    /// A click on the colour square.
    void shColorClick();

    /// Gives the variable list the focus (the query panel does when it adds a box).
    void FocusVariables();
    bool ColorChooserShown() const { return m_colorsShown; }
    /// The colour a category carries (black when none).
    static TColor ItemColor(const QListWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* Variables() const { return cbxVariables; }
    /// The tests reach the widgets through it (tests/network/ui/FilterBoxTestAccess.h).
    friend struct TFilterBoxTestAccess;

    QListWidget* Categories() const { return clbCategories; }
    QComboBox* JoinCondition() const { return cbxJoinCondition; }
    QToolButton* CheckAllButton() const { return sbCheckAll; }
    QToolButton* UncheckAllButton() const { return sbUncheckAll; }
    QToolButton* MaximizeButton() const { return sbMaximize; }
    QToolButton* RestoreButton() const { return sbMinimize; }
    QToolButton* CloseButton() const { return sbClose; }
    QFrame* ColorSquare() const { return shColor; }

    /// Lists the chosen variable's values, sorted, and lets `mark` set each item's check and colour
    /// before it joins the list.
    void ListCategories(const std::function<void(const QString&, int, QListWidgetItem*)>& mark);
    void FillCategories();
    /// The categories of the chosen variable in the current text, marks and colours kept by value.
    void RefreshCategories();
    void ListVariables();
    void VariableChosen(int index);
    void JoinChosen(int index);
    void SetAllChecks(bool checked);
    void ShowSquareColor(TColor color);

    QFrame* Panel4 = nullptr;
    QComboBox* cbxVariables = nullptr;
    QListWidget* clbCategories = nullptr;
    QToolButton* sbCheckAll = nullptr;
    QToolButton* sbUncheckAll = nullptr;
    QFrame* shColor = nullptr;
    QComboBox* cbxJoinCondition = nullptr;
    QToolButton* sbMinimize = nullptr;
    QToolButton* sbMaximize = nullptr;
    QToolButton* sbClose = nullptr;

    TBoxVariables m_variables;
    QString m_columnText;
    int m_lastVariableIndex = -1;
    int m_lastJoinIndex = -1;
    TColor m_lastColor = 0;
    bool m_colorsShown = false;
    /// Set while the box changes its own controls, so that their signals raise no event.
    bool m_updating = false;
    TBoxChange OnBoxChange;
    TBoxClose OnBoxClose;
    TJoinChange OnJoinChange;
};
