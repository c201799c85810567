// SPDX-License-Identifier: MIT
#include "freelists/fGroups.h"

#include "core/uFreelists.h"
#include "core/uGlobalVars.h"
#include "freelists/tvUtils.h"
#include "freelists/uDialogButtons.h"
#include "platform/uDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds the dialog's widgets and wiring, then ends with Reset, so a new dialog has an empty tree,
// only "Frequency" checked and Changed cleared. The signals are connected before Reset, but
// QCheckBox::setChecked does not emit clicked, so Reset's calls do not run StatisticsBoxClick or
// mark the dialog changed.
TfrmGroups::TfrmGroups(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Groups"));
    resize(330, 430);

    tvGroups = new QTreeWidget(this);
    tvGroups->setObjectName(QStringLiteral("tvGroups"));
    tvGroups->setHeaderHidden(true);
    // Without NoEditTriggers a click or double click on a node could open a label editor instead
    // of reaching ClickNode.
    tvGroups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // CustomContextMenu makes the view emit customContextMenuRequested, which ShowPopup turns into
    // the popup menu.
    tvGroups->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* statistics = new QGroupBox(QStringLiteral(" Statistics to report "), this);
    cbFrequency = new QCheckBox(QStringLiteral("Frequency"), statistics);
    cbFrequency->setObjectName(QStringLiteral("cbFrequency"));
    cbAverageRank = new QCheckBox(QStringLiteral("Average Rank"), statistics);
    cbAverageRank->setObjectName(QStringLiteral("cbAverageRank"));
    cbSalience = new QCheckBox(QStringLiteral("Salience"), statistics);
    cbSalience->setObjectName(QStringLiteral("cbSalience"));
    auto* boxes = new QVBoxLayout(statistics);
    boxes->addWidget(cbFrequency);
    boxes->addWidget(cbAverageRank);
    boxes->addWidget(cbSalience);

    btnOK = NewHintButton(this, QStringLiteral("btnOK"), QStringLiteral("OK"),
                          QStringLiteral("Apply selection."));
    // As the default button, Enter runs btnOKClick, which accepts only when something changed.
    btnOK->setDefault(true);
    btnCancel = NewHintButton(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                              QStringLiteral("Quit without applying changes."));
    btnReset = NewHintButton(this, QStringLiteral("btnReset"), QStringLiteral("Reset"),
                             QStringLiteral("Uncheck all and check Frequency stat."));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnReset);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Respondent attributes to report:"), this));
    layout->addWidget(tvGroups, 1);
    layout->addWidget(statistics);
    layout->addLayout(buttons);

    m_popup = new QMenu(this);
    // Expanding and collapsing change only the view, so these two actions leave m_changed alone,
    // unlike Check All and Uncheck All.
    m_expandAll = m_popup->addAction(QStringLiteral("Expand All"), tvGroups, &QTreeWidget::expandAll);
    m_collapseAll = m_popup->addAction(QStringLiteral("Collapse All"), tvGroups, &QTreeWidget::collapseAll);
    m_popup->addSeparator();
    m_checkAll = m_popup->addAction(QStringLiteral("Check All"), this, [this]() {
        SetAllNodesChecked(tvGroups, true);
        m_changed = true;
    });
    m_uncheckAll = m_popup->addAction(QStringLiteral("Uncheck All"), this, [this]() {
        SetAllNodesChecked(tvGroups, false);
        m_changed = true;
    });

    // The view never toggles a box itself (tvUtils); a click on the box or the label comes here once.
    connect(tvGroups, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { ClickNode(node); });
    connect(tvGroups, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowPopup(at); });
    // clicked is emitted only by user interaction, not by setChecked, so StatisticsBoxClick sees
    // the user's clicks and not its own or Reset's changes.
    for (QCheckBox* box : {cbFrequency, cbAverageRank, cbSalience}) {
        connect(box, &QCheckBox::clicked, this, [this]() { StatisticsBoxClick(); });
    }
    connect(btnOK, &QPushButton::clicked, this, [this]() { btnOKClick(); });
    // Cancel closes without undoing anything: the marks and boxes stay as they are and are read at
    // the next run.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // ResetStatistics also unchecks every node, and m_changed is set even when the result equals
    // the state the dialog already had.
    connect(btnReset, &QPushButton::clicked, this, [this]() {
        ResetStatistics();
        m_changed = true;
    });

    Reset();
}

// A null data pointer returns at once and leaves the tree and m_data as they were. Otherwise the
// dialog is reset first, which also clears m_changed, so a fresh fill never counts as a change.
void TfrmGroups::Fill(const TFreelistsObject* data)
{
    if (data == nullptr) {
        return;
    }
    Reset();
    m_data = data;
    int added = 0;
    // Painting is switched off while the whole tree is built and is switched back on at the end.
    tvGroups->setUpdatesEnabled(false);
    for (const QString& name : data->Respondents.GetVariableNames()) {
        // The variable named "enabled" is never offered as a group.
        if (name == QStringLiteral("enabled")) {
            continue;
        }
        auto* variable = new QTreeWidgetItem(tvGroups, QStringList{name});
        // Values are offered distinct without regard to case, as the statistics match them.
        for (const QString& value : data->Respondents.GetDistinctValues(name)) {
            new QTreeWidgetItem(variable, QStringList{value});
        }
        ++added;
    }
    // Marks every node built above unchecked, so each variable and value starts with a mark that
    // ClickNode can toggle.
    SetAllNodesChecked(tvGroups, false);
    // One variable, or none, is shown expanded; with two or more, for example three variables, the
    // tree starts collapsed to their names.
    if (added < 2) {
        tvGroups->expandAll();
    } else {
        tvGroups->collapseAll();
    }
    tvGroups->setUpdatesEnabled(true);
}

// The tree is cleared before ResetStatistics, so its node loop has nothing left to uncheck;
// m_changed is cleared last.
void TfrmGroups::Reset()
{
    tvGroups->clear();
    ResetStatistics();
    m_changed = false;
}

void TfrmGroups::ResetStatistics()
{
    SetAllNodesChecked(tvGroups, false);
    cbFrequency->setChecked(true);
    cbAverageRank->setChecked(false);
    cbSalience->setChecked(false);
}

// Each checked box adds its flag; with Frequency and Salience checked and the bit values the
// header gives, the result is 1 | 4 = 5.
int TfrmGroups::StatisticsToReport() const
{
    return (cbFrequency->isChecked() ? flsFrequency : 0) | (cbAverageRank->isChecked() ? flsAverageRank : 0) |
           (cbSalience->isChecked() ? flsSalience : 0);
}

// Every top-level variable is returned in tree order, even one with no checked value; only the
// children's marks are read, never the variable's own mark, and a variable with no children gets
// an empty Values list.
std::vector<TGroupVariable> TfrmGroups::Groups() const
{
    std::vector<TGroupVariable> groups;
    for (int top = 0; top < tvGroups->topLevelItemCount(); ++top) {
        const QTreeWidgetItem* variable = tvGroups->topLevelItem(top);
        TGroupVariable group;
        group.Name = variable->text(0);
        for (int child = 0; child < variable->childCount(); ++child) {
            group.Values.emplace_back(variable->child(child)->text(0), IsNodeChecked(variable->child(child)));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// Returns true only for mrOk. Because btnOKClick rejects when nothing changed, pressing OK without
// changes also returns false.
bool TfrmGroups::CompareGroups()
{
    return TDialogs::ExecModal(*this) == mrOk;
}

void TfrmGroups::ClickNode(QTreeWidgetItem* node)
{
    // m_propagating ignores a click that arrives while marks are being carried to children or
    // parent; a null node is ignored too.
    if (node == nullptr || m_propagating) {
        return;
    }
    m_propagating = true;
    ToggleNodeChecked(node);
    const bool checked = IsNodeChecked(node);
    // A variable passes its new mark to every value. A value that becomes unchecked unchecks its
    // variable; a value that becomes checked checks the variable only when all its siblings are
    // checked. Example: values a and b with a checked; clicking b checks b and then the variable;
    // clicking a again unchecks a and the variable, while b stays checked.
    if (IsTopLevelNode(node)) {
        for (int child = 0; child < node->childCount(); ++child) {
            SetNodeChecked(node->child(child), checked);
        }
    } else if (!checked) {
        SetNodeChecked(node->parent(), false);
    } else if (AllSiblingsChecked(node)) {
        SetNodeChecked(node->parent(), true);
    }
    m_propagating = false;
    m_changed = true;
}

// Unchecking the last checked box brings the result to 0 and Frequency is checked again: with only
// Salience checked, clicking Salience leaves Frequency alone checked.
void TfrmGroups::StatisticsBoxClick()
{
    m_changed = true;
    if (StatisticsToReport() == 0) {
        cbFrequency->setChecked(true); // at least one statistic is always chosen
    }
}

void TfrmGroups::btnOKClick()
{
    // The data is marked as not processed before accept, so that the reports are recomputed with
    // the new groups.
    if (m_changed) {
        Globals().SetDataProcessed(false);
        accept();
    } else {
        reject();
    }
}

// customContextMenuRequested gives the position in viewport coordinates, so it is mapped from the
// viewport, not from the tree widget, to place the menu under the cursor.
void TfrmGroups::ShowPopup(const QPoint& position)
{
    m_popup->popup(tvGroups->viewport()->mapToGlobal(position));
}
