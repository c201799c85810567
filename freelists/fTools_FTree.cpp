// SPDX-License-Identifier: MIT
#include "freelists/fTools_FTree.h"

#include "core/uCommonObjects.h"
#include "freelists/tvUtils.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

TfrmToolsTree::TfrmToolsTree(QWidget* parent, bool topSpacer) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmToolsTree"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel2 = new QWidget(this);
    panel2->setFixedHeight(20);
    auto* captionLayout = new QHBoxLayout(panel2);
    captionLayout->setContentsMargins(4, 0, 4, 0);
    lbCategoriesCaption = new QLabel(QStringLiteral("Attribute-based Filtering"), panel2);
    lbCategoriesCaption->setObjectName(QStringLiteral("lbCategoriesCaption"));
    QFont bold = lbCategoriesCaption->font();
    bold.setBold(true);
    lbCategoriesCaption->setFont(bold);
    captionLayout->addWidget(lbCategoriesCaption);
    layout->addWidget(panel2);
    // Only the upper tree of the panel asks for this gap; the lower one passes false.
    if (topSpacer) {
        layout->addSpacing(2);
    }

    tvCategories = new QTreeWidget(this);
    tvCategories->setObjectName(QStringLiteral("tvCategories"));
    tvCategories->setHeaderHidden(true);
    // The node texts are the attribute names and values that Filter() reports and FillKeepingTicks
    // matches on, so they cannot be edited in place.
    tvCategories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvCategories->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(tvCategories, 1);
    layout->addSpacing(2);

    auto* panel4 = new QWidget(this);
    panel4->setFixedHeight(22);
    auto* logicLayout = new QHBoxLayout(panel4);
    logicLayout->setContentsMargins(4, 0, 4, 0);
    cbANDLogic = new QRadioButton(QStringLiteral("AND"), panel4);
    cbANDLogic->setObjectName(QStringLiteral("cbANDLogic"));
    cbORLogic = new QRadioButton(QStringLiteral("OR"), panel4);
    cbORLogic->setObjectName(QStringLiteral("cbORLogic"));
    cbReplaceLogic = new QRadioButton(QStringLiteral("REPLACE"), panel4);
    cbReplaceLogic->setObjectName(QStringLiteral("cbReplaceLogic"));
    // REPLACE starts on while m_orMode and m_andMode start false, which Filter() reads as Replace,
    // so the buttons and the stored logic agree before any click.
    cbReplaceLogic->setChecked(true);
    logicLayout->addWidget(cbANDLogic);
    logicLayout->addWidget(cbORLogic);
    logicLayout->addWidget(cbReplaceLogic);
    logicLayout->addStretch(1);
    layout->addWidget(panel4);

    PopupMenu1 = new QMenu(this);
    QAction* expandAll = PopupMenu1->addAction(QStringLiteral("Expand All"));
    expandAll->setObjectName(QStringLiteral("ExpandAll1"));
    QAction* collapseAll = PopupMenu1->addAction(QStringLiteral("Collapse All"));
    collapseAll->setObjectName(QStringLiteral("CollapseAll1"));
    QAction* checkAll = PopupMenu1->addAction(QStringLiteral("Check All"));
    checkAll->setObjectName(QStringLiteral("CheckAll1"));
    QAction* uncheckAll = PopupMenu1->addAction(QStringLiteral("Uncheck All"));
    uncheckAll->setObjectName(QStringLiteral("UncheckAll1"));
    connect(expandAll, &QAction::triggered, tvCategories, &QTreeWidget::expandAll);
    connect(collapseAll, &QAction::triggered, tvCategories, &QTreeWidget::collapseAll);
    connect(checkAll, &QAction::triggered, this, [this]() { CheckAll(); });
    connect(uncheckAll, &QAction::triggered, this, [this]() { UncheckAll(); });
    // The menu opens where the tree asked for it: the point comes in viewport coordinates and is
    // mapped to the screen.
    connect(tvCategories, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(tvCategories->viewport()->mapToGlobal(at)); });
    // A click on a node's box or its label toggles it; the view itself never toggles the box.
    connect(tvCategories, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node, int) { ClickNode(node); });
    for (QRadioButton* button : {cbANDLogic, cbORLogic, cbReplaceLogic}) {
        // The logic is part of the filter: while the ticks filter, the user's change of it gives every row
        // the new verdict at once, so that the rows never hold another logic's verdict (which the next edit
        // taken over would then apply without a word). The logic is not the ticks: a flag the user typed
        // against them stands. With every node ticked it changes no verdict, and the flags stay as the user
        // left them. The button left goes off before the one clicked comes on: only the latter acts.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires for the button going off as well as the one coming on; the one going
            // off returns here.
            if (!on) {
                return;
            }
            // With no table, or with every node ticked, the new logic gives no row a new verdict,
            // so it is only stored (the CopyLogic below).
            if (m_subjects && !Filter().AllChecked()) {
                // A flag typed and not yet taken over is the user's decision too: it is taken over under
                // the logic it was typed against, before the new logic sets the rows and the grids.
                if (OnLogicChanging && !OnLogicChanging()) {
                    QRadioButton* kept = m_orMode ? cbORLogic : m_andMode ? cbANDLogic : cbReplaceLogic;
                    const QSignalBlocker quiet(kept);
                    kept->setChecked(true);
                    return;
                }
                // The logic is stored only after the pending edit was taken over, so that edit was
                // judged against the old logic.
                CopyLogic();
                // The callback may have refilled or repointed the tree, so the table and the ticks
                // are tested again before any row is set.
                if (m_subjects && !Filter().AllChecked()) {
                    // ApplyLogic keeps m_typed on top of the new verdicts, where ApplyFilter would
                    // clear it.
                    ApplyLogic();
                    TellDisplay();
                }
                return;
            }
            CopyLogic();
        });
    }
    // The filter catches arrow-key releases in the tree; see eventFilter.
    tvCategories->installEventFilter(this);
}

bool TfrmToolsTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tvCategories && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only the final, non-repeated release counts, so holding the key down and letting go acts
        // once.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !key->isAutoRepeat()) {
            ArrowKeyReleased();
        }
    }
    // The event is passed on unconsumed, so the tree still moves its current node.
    return QWidget::eventFilter(watched, event);
}

void TfrmToolsTree::ArrowKeyReleased()
{
    // Releasing the arrow key is handled like a click, but only while the pointer rests on a node, and it
    // then acts on the node the key selected.
    const QPoint pointer = tvCategories->viewport()->mapFromGlobal(QCursor::pos());
    // Nothing happens unless the pointer is inside the viewport and over some node.
    if (!tvCategories->viewport()->rect().contains(pointer) || !tvCategories->itemAt(pointer)) {
        return;
    }
    // The node acted on is the current one, which the key moved to, not the node under the
    // pointer.
    if (QTreeWidgetItem* node = tvCategories->currentItem()) {
        ClickNode(node);
    }
}

void TfrmToolsTree::SetCaption(const QString& caption)
{
    lbCategoriesCaption->setText(caption);
}

QString TfrmToolsTree::Caption() const
{
    return lbCategoriesCaption->text();
}

void TfrmToolsTree::Fill(TSubjects* subjects)
{
    // The table is only remembered here; the rows' enabled flags are not touched until a filter or
    // logic is applied.
    m_subjects = subjects;
    tvCategories->setUpdatesEnabled(false);
    tvCategories->clear();
    int variableCount = 0;
    if (subjects) {
        const QStringList names = subjects->GetVariableNames();
        variableCount = int(names.size());
        for (const QString& name : names) {
            // A variable named enabled, in any case, never becomes an attribute node.
            if (name.toLower() == QStringLiteral("enabled")) {
                continue;
            }
            const QStringList values = subjects->GetDistinctValues(name);
            // A variable with no distinct value gets no node, so each attribute Fill adds has at
            // least one value node.
            if (values.isEmpty()) {
                continue;
            }
            auto* attribute = new QTreeWidgetItem(tvCategories, QStringList{name});
            for (const QString& value : values) {
                new QTreeWidgetItem(attribute, QStringList{value});
            }
        }
    }
    SetAllNodesChecked(tvCategories, true);
    m_propagationDone = false;
    // variableCount counts every name, the skipped ones included. Example: names Sex, Age, enabled
    // give 3, so the tree is collapsed and OR is shown though at most two attributes appear.
    if (variableCount < 3) {
        tvCategories->expandAll();
        cbORLogic->hide();
    } else {
        tvCategories->collapseAll();
        cbORLogic->show();
    }
    // After ticking everything, m_someAttributeChecked is true when there is an attribute node.
    // With an empty tree, m_noneChecked is true instead.
    RecomputeFlags();
    tvCategories->setUpdatesEnabled(true);
    // No node is current, so an arrow-key release before the first click acts on nothing.
    tvCategories->setCurrentItem(nullptr);
    tvCategories->clearSelection();
    m_typed.Clear();
    // The flags the rows hold now are recorded as the ones the tree left; a later edit that
    // changes one counts as typed.
    m_filterFlags = subjects ? EnabledFlagsByID(*subjects) : QHash<QString, bool>();
}

bool TfrmToolsTree::FillKeepingTicks(TSubjects* subjects)
{
    // All of the tree's state is copied before Fill resets the ticks, the typed decisions and the
    // recorded flags.
    const TAttributeFilter kept = Filter();
    const bool filtering = m_subjects && !kept.AllChecked();
    const TRowDecisions typed = m_typed;
    const QHash<QString, bool> flagsBefore = m_filterFlags;
    QStringList expanded;
    for (int index = 0; index < tvCategories->topLevelItemCount(); ++index) {
        if (tvCategories->topLevelItem(index)->isExpanded()) {
            expanded << tvCategories->topLevelItem(index)->text(0);
        }
    }
    Fill(subjects);
    // The attributes the user opened stay open.
    for (int index = 0; index < tvCategories->topLevelItemCount(); ++index) {
        // Open attributes are matched by name ignoring case, as the ticks are below.
        if (expanded.contains(tvCategories->topLevelItem(index)->text(0), Qt::CaseInsensitive)) {
            tvCategories->topLevelItem(index)->setExpanded(true);
        }
    }
    // Not filtering before: Fill's all-ticked tree stands and the rows keep the flags the edit
    // gave them.
    if (!filtering) {
        return false;
    }
    for (int index = 0; index < tvCategories->topLevelItemCount(); ++index) {
        QTreeWidgetItem* node = tvCategories->topLevelItem(index);
        const auto old = std::find_if(kept.Attributes.begin(), kept.Attributes.end(), [node](const auto& a) {
            return a.Name.compare(node->text(0), Qt::CaseInsensitive) == 0;
        });
        if (old == kept.Attributes.end()) {
            // A new attribute filters nothing: unticked, it neither admits nor holds back a row.
            SetNodeChecked(node, false);
            for (int child = 0; child < node->childCount(); ++child) {
                SetNodeChecked(node->child(child), false);
            }
            continue;
        }
        const bool allValuesTicked = std::all_of(old->Values.begin(), old->Values.end(),
                                                 [](const auto& value) { return value.second; });
        bool everyChildTicked = true;
        for (int child = 0; child < node->childCount(); ++child) {
            QTreeWidgetItem* valueNode = node->child(child);
            const auto value =
                std::find_if(old->Values.begin(), old->Values.end(), [valueNode](const auto& v) {
                    return v.first.compare(valueNode->text(0), Qt::CaseInsensitive) == 0;
                });
            // A value kept from before takes its old tick; a new one follows its attribute.
            // Example: old values M and F both ticked give a new X ticked; with F unticked, X
            // comes unticked.
            const bool ticked = value != old->Values.end() ? value->second : allValuesTicked;
            SetNodeChecked(valueNode, ticked);
            everyChildTicked = everyChildTicked && ticked;
        }
        // The attribute stays ticked only if it was ticked before and every value now is, so one
        // new unticked value unticks it.
        SetNodeChecked(node, old->Checked && everyChildTicked);
    }
    RecomputeFlags();
    // The logic stays the one the flags were last set under: an edit taken over while a click on another
    // logic waits for it is judged against the logic it was typed under.
    // The rule both programs share: a flag typed against the filter is kept as the user's decision.
    m_typed = typed;
    if (m_subjects) {
        // flagsBefore holds the flags as the tree left them, so a row the edit changed from them
        // is kept as the user's decision over the new verdicts.
        KeepTypedFlags(*m_subjects, flagsBefore, Filter().Verdicts(*m_subjects), m_typed);
        // The flags now on the rows become the reference for the next edit.
        m_filterFlags = EnabledFlagsByID(*m_subjects);
    }
    return true;
}

TAttributeFilter TfrmToolsTree::Filter() const
{
    TAttributeFilter filter;
    // OR takes precedence over AND; with neither stored, the logic is Replace.
    filter.Logic = m_orMode ? TFilterLogic::Or : m_andMode ? TFilterLogic::And : TFilterLogic::Replace;
    for (int index = 0; index < tvCategories->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* node = tvCategories->topLevelItem(index);
        TFilterAttribute attribute;
        attribute.Name = node->text(0);
        attribute.Checked = IsNodeChecked(node);
        for (int child = 0; child < node->childCount(); ++child) {
            // Values are listed in tree order, each with its own tick.
            attribute.Values.emplace_back(node->child(child)->text(0), IsNodeChecked(node->child(child)));
        }
        filter.Attributes.push_back(std::move(attribute));
    }
    return filter;
}

void TfrmToolsTree::ApplyFilter()
{
    // The typed decisions end even when there is no table to apply to.
    m_typed.Clear();
    if (m_subjects) {
        Filter().Apply(*m_subjects);
        m_filterFlags = EnabledFlagsByID(*m_subjects);
    }
}

void TfrmToolsTree::ApplyLogic()
{
    if (m_subjects) {
        SetFlagsFromVerdicts(*m_subjects, Filter().Verdicts(*m_subjects), m_typed);
        m_filterFlags = EnabledFlagsByID(*m_subjects);
    }
}

void TfrmToolsTree::CopyLogic()
{
    m_orMode = cbORLogic->isChecked();
    m_andMode = cbANDLogic->isChecked();
}

void TfrmToolsTree::RecomputeFlags()
{
    // m_someAttributeChecked becomes true only when some top-level attribute node, not just a
    // value, is ticked; with nothing ticked it stays false.
    m_noneChecked = NoNodeChecked(tvCategories);
    m_someAttributeChecked = false;
    if (!m_noneChecked) {
        for (int index = 0; index < tvCategories->topLevelItemCount(); ++index) {
            m_someAttributeChecked =
                m_someAttributeChecked || IsNodeChecked(tvCategories->topLevelItem(index));
        }
    }
}

void TfrmToolsTree::ClickNode(QTreeWidgetItem* node)
{
    if (!node) {
        return;
    }
    ToggleNodeChecked(node);
    // Clearing m_propagationDone lets Propagate carry this click's tick to the parent or the
    // children once.
    m_propagationDone = false;
    Propagate(node);
}

void TfrmToolsTree::Propagate(QTreeWidgetItem* node)
{
    const bool isValue = !IsTopLevelNode(node);
    // Under REPLACE only the clicked node keeps a tick. A value click always ends ticked: clicking
    // a ticked F toggles it off, clears the tree, then forces F on. An attribute is forced on only
    // when some attribute was ticked before this click and there are at least two;
    // m_someAttributeChecked is still the old value here.
    if (cbReplaceLogic->isChecked()) {
        const bool wasChecked = IsNodeChecked(node);
        SetAllNodesChecked(tvCategories, false);
        SetNodeChecked(node, wasChecked);
        if (isValue || (m_someAttributeChecked && TopLevelCount(tvCategories) >= 2)) {
            SetNodeChecked(node, true);
        }
    }
    if (!m_propagationDone) {
        m_propagationDone = true;
        if (!isValue) {
            // An attribute hands its tick to every value.
            for (int child = 0; child < node->childCount(); ++child) {
                SetNodeChecked(node->child(child), IsNodeChecked(node));
            }
        } else if (!IsNodeChecked(node)) {
            // An unticked value unticks its attribute. A ticked one ticks its attribute only when
            // all its siblings are ticked too.
            SetNodeChecked(node->parent(), false);
        } else if (AllSiblingsChecked(node)) {
            SetNodeChecked(node->parent(), true);
        }
    }
    // The flags are recomputed and the logic stored before the filter is applied, since
    // ApplyFilter reads both through Filter().
    RecomputeFlags();
    CopyLogic();
    ApplyFilter();
    TellDisplay();
}

void TfrmToolsTree::TellDisplay()
{
    // The display hears of the change first, then the selection request follows.
    if (OnFilterChanged) {
        OnFilterChanged();
    }
    if (OnSelectionRequest) {
        OnSelectionRequest(this);
    }
}

void TfrmToolsTree::CheckAll()
{
    SetAllNodesChecked(tvCategories, true);
    RecomputeFlags();
    CopyLogic();
    ApplyFilter();
    TellDisplay();
}

void TfrmToolsTree::UncheckAll()
{
    SetAllNodesChecked(tvCategories, false);
    // These are the values RecomputeFlags would give for a tree with nothing ticked.
    m_noneChecked = true;
    m_someAttributeChecked = false;
    CopyLogic();
    ApplyFilter();
    TellDisplay();
}
