// SPDX-License-Identifier: MIT
// The query panel of a map tab.
#include "network/ui/fObjectSpaceQueryIntf.h"

#include "core/uCommonObjects.h"
#include "network/ui/fFilterBox.h"
#include "network/ui/uDialogParts.h"
#include "platform/uDialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>

namespace {

// Every box gets this join list: an empty first entry, then OR and AND.
const QStringList JoinItems{QString(), QStringLiteral("OR"), QStringLiteral("AND")};

QRadioButton* ModeButton(const QString& name, const QString& caption, const QString& hint, QWidget* parent)
{
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    button->setToolTip(hint);
    return button;
}

} // namespace

// Lays out a dark 21-pixel mode band above a scroll area that stacks the condition boxes.
TfrmObjectSpaceQueryIntf::TfrmObjectSpaceQueryIntf(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmObjectSpaceQueryIntf"));
    setFixedWidth(197);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(Panel1);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlCriteriaType = new QFrame(Panel1);
    pnlCriteriaType->setObjectName(QStringLiteral("pnlCriteriaType"));
    pnlCriteriaType->setFixedHeight(21);
    pnlCriteriaType->setAutoFillBackground(true);
    QPalette dark = pnlCriteriaType->palette();
    dark.setColor(QPalette::Window, dark.color(QPalette::Dark));
    pnlCriteriaType->setPalette(dark);
    auto* modes = new QHBoxLayout(pnlCriteriaType);
    modes->setContentsMargins(4, 0, 4, 0);
    rbFiltering = ModeButton(QStringLiteral("rbFiltering"), QStringLiteral("Filtering"),
                             QStringLiteral("Click Filtering to use tree-view\r\nas node filtering tool"),
                             pnlCriteriaType);
    rbSelection = ModeButton(QStringLiteral("rbSelection"), QStringLiteral("Selection"),
                             QStringLiteral("Click Selection to use tree-view\r\nas node selection tool"),
                             pnlCriteriaType);
    // Filtering is both the checked button and the remembered mode, so the first click on
    // Filtering reports nothing.
    rbFiltering->setChecked(true);
    m_currentMode = rbFiltering;
    modes->addWidget(rbFiltering);
    modes->addWidget(rbSelection);
    layout->addWidget(pnlCriteriaType);

    sbFilterBoxHolder = AddBoxHolder(Panel1, QStringLiteral("sbFilterBoxHolder"), m_holderLayout);
    // Boxes are parented to the scroll area's inner widget, not to the scroll area itself.
    m_holderContents = sbFilterBoxHolder->widget();
    layout->addWidget(sbFilterBoxHolder, 1);

    // clicked comes from the user, not from setChecked, so only user clicks reach ModeClicked.
    connect(rbFiltering, &QRadioButton::clicked, this, [this]() { ModeClicked(rbFiltering); });
    connect(rbSelection, &QRadioButton::clicked, this, [this]() { ModeClicked(rbSelection); });
}

TfrmObjectSpaceQueryIntf::~TfrmObjectSpaceQueryIntf()
{
    // The boxes are children and go with the panel; the receiver must not hear from a dying panel.
    OnResult = nullptr;
    // Boxes outlive this body until Qt deletes the children, so their events must find no
    // callbacks.
    for (TfrmFilterBox* box : m_boxes) {
        box->SetCallbacks(nullptr, nullptr, nullptr);
    }
}

TStatus TfrmObjectSpaceQueryIntf::Init(const TSubjects& subjects, TResultEvent onResult)
{
    // Dropped before building, so that when building fails, later box events report empty text
    // instead of using the old table.
    m_columns.reset();
    TResult<TDLColumnList> columns = TDLColumnList::Create(subjects);
    if (!columns) {
        return TStatus::Failure(columns.error());
    }
    m_columns = std::move(columns.value());
    m_columnText = m_columns->GetColumnText();
    OnResult = std::move(onResult);
    if (!m_boxes.empty()) {
        // Boxes keep their chosen variable even when the new table lacks it; the next call finds
        // and closes those boxes.
        for (auto box = m_boxes.rbegin(); box != m_boxes.rend(); ++box) {
            (*box)->RefreshColumnText(m_columnText);
        }
        DropBoxesOnLostVariables();
    }
    // Also reached when every box was dropped as lost, so a successful Init always leaves at least
    // one box.
    if (m_boxes.empty()) {
        TfrmFilterBox* first = AddBox(false);
        // The key need not be named "ID": a first box on the key shows every node whatever its name.
        first->SelectIDVariable(m_columns->KeyName());
    }
    EvaluateAndReport();
    return {};
}

void TfrmObjectSpaceQueryIntf::DropBoxesOnLostVariables()
{
    // A box keeps its variable when the variable leaves the table (box lists only grow): its condition can
    // no longer be evaluated, and a query that silently went without it would filter by less than the
    // panel shows. The user is told once, and the box goes as if closed.
    std::vector<TfrmFilterBox*> lost;
    for (TfrmFilterBox* box : m_boxes) {
        const QString variable = box->GetVariable();
        // A box with no variable chosen is never counted as lost.
        if (!variable.isEmpty() && m_columns->IndexOf(variable) < 0) {
            lost.push_back(box);
        }
    }
    if (lost.empty()) {
        return;
    }
    TDialogs::MessageDlg(QStringLiteral("Variable name not found"), TMsgDlgType::Information,
                         TMsgButtons::Ok);
    for (TfrmFilterBox* box : lost) {
        const auto found = std::find(m_boxes.begin(), m_boxes.end(), box);
        // The last box is judged after earlier removals; when a lost box ends a stack of several,
        // the box above loses its join so the stack does not end on OR or AND.
        if (found + 1 == m_boxes.end() && found != m_boxes.begin()) {
            (*(found - 1))->ClearJoin();
        }
        ReleaseBox(box);
    }
    // The first box can be closed exactly while another box exists.
    if (m_boxes.size() == 1) {
        m_boxes.front()->HideCloseButton();
    } else if (m_boxes.size() > 1) {
        m_boxes.front()->ShowCloseButton();
    }
}

void TfrmObjectSpaceQueryIntf::Clear()
{
    // Works on a copy because ReleaseBox erases from m_boxes while the loop runs.
    const std::vector<TfrmFilterBox*> boxes = m_boxes;
    for (TfrmFilterBox* box : boxes) {
        ReleaseBox(box);
    }
}

bool TfrmObjectSpaceQueryIntf::Filtering() const
{
    return rbFiltering && rbFiltering->isChecked();
}

void TfrmObjectSpaceQueryIntf::FocusFirstBox()
{
    if (!m_boxes.empty()) {
        m_boxes.front()->FocusVariables();
    }
}

// Before the first successful Init there is no column text, so the new box starts with empty
// lists.
TfrmFilterBox* TfrmObjectSpaceQueryIntf::AddBox(bool showClose)
{
    auto* box = new TfrmFilterBox(m_holderContents);
    // Below the last box: the layout keeps the boxes in order above the closing stretch.
    m_holderLayout->insertWidget(m_holderLayout->count() - 1, box);
    if (m_columns) {
        box->SetColumnText(m_columnText);
    }
    box->SetJoinItems(JoinItems);
    // The join, close and change events of the box all lead back to this panel.
    box->SetCallbacks([this](TfrmFilterBox* changed, bool joined) { JoinChanged(changed, joined); },
                      [this](TfrmFilterBox* closed) { CloseBox(closed); }, [this]() { EvaluateAndReport(); });
    if (showClose) {
        box->ShowCloseButton();
    } else {
        box->HideCloseButton();
    }
    box->show();
    m_boxes.push_back(box);
    // Scrolls the holder so the new box, placed at the bottom, is in view.
    sbFilterBoxHolder->ensureWidgetVisible(box);
    return box;
}

void TfrmObjectSpaceQueryIntf::ReleaseBox(TfrmFilterBox* box)
{
    const auto found = std::find(m_boxes.begin(), m_boxes.end(), box);
    // A box no longer in the stack is ignored, so a second release does nothing.
    if (found == m_boxes.end()) {
        return;
    }
    m_boxes.erase(found);
    // The request may come from the box's own button: it is destroyed after the event has returned.
    box->SetCallbacks(nullptr, nullptr, nullptr);
    box->hide();
    // Taken out of the layout so that the closing stretch stays the last item AddBox inserts
    // before.
    m_holderLayout->removeWidget(box);
    box->deleteLater();
}

void TfrmObjectSpaceQueryIntf::CloseBox(TfrmFilterBox* box)
{
    const auto found = std::find(m_boxes.begin(), m_boxes.end(), box);
    if (found == m_boxes.end()) {
        return;
    }
    // Example: with A joined by OR above B, closing B clears A's join, so A no longer calls for a
    // next box.
    if (found + 1 == m_boxes.end() && found != m_boxes.begin()) {
        (*(found - 1))->ClearJoin();
    }
    ReleaseBox(box);
    EvaluateAndReport();
    // Runs after the release, so the count it sees no longer includes the closed box.
    ApplyCloseButtonRule();
}

void TfrmObjectSpaceQueryIntf::JoinChanged(TfrmFilterBox* box, bool joined)
{
    const auto found = std::find(m_boxes.begin(), m_boxes.end(), box);
    if (found == m_boxes.end()) {
        return;
    }
    if (joined) {
        // Only the last box grows the stack: changing OR to AND in a middle box adds nothing.
        if (found + 1 == m_boxes.end()) {
            AddBox(true);
        }
    } else {
        // Copied before releasing, since ReleaseBox erases from m_boxes; with four boxes, clearing
        // the second box's join removes the third and fourth.
        const std::vector<TfrmFilterBox*> below(found + 1, m_boxes.end());
        for (TfrmFilterBox* dropped : below) {
            ReleaseBox(dropped);
        }
    }
    EvaluateAndReport();
    ApplyCloseButtonRule();
}

void TfrmObjectSpaceQueryIntf::ApplyCloseButtonRule()
{
    // Only counts of one and two change the first box's close button; with more boxes it is left
    // as it is.
    if (m_boxes.size() == 1) {
        m_boxes.front()->HideCloseButton();
    } else if (m_boxes.size() == 2) {
        m_boxes.front()->ShowCloseButton();
    }
}

void TfrmObjectSpaceQueryIntf::ModeClicked(QRadioButton* button)
{
    // Clicking the already checked button emits clicked again; this keeps it from reporting twice.
    if (button == m_currentMode) {
        return;
    }
    // The button is already checked here, so the receiver's call to Filtering() sees the new mode.
    EvaluateAndReport();
    m_currentMode = button;
}

std::vector<TQueryCondition> TfrmObjectSpaceQueryIntf::Conditions() const
{
    std::vector<TQueryCondition> conditions;
    conditions.reserve(m_boxes.size());
    for (const TfrmFilterBox* box : m_boxes) {
        if (box->IsComplete()) {
            conditions.push_back({box->GetVariable(), box->GetCheckedCategories(), box->GetJoin()});
        } else {
            // An incomplete box still adds an entry with its join, so entries stay aligned with
            // the boxes top to bottom.
            conditions.push_back({QString(), QStringList(), box->GetJoin()});
        }
    }
    return conditions;
}

std::vector<TQueryCondition> TfrmObjectSpaceQueryIntf::BoxStates() const
{
    std::vector<TQueryCondition> states;
    states.reserve(m_boxes.size());
    for (const TfrmFilterBox* box : m_boxes) {
        // Unlike Conditions, keeps the variable and join even for a box that IsComplete rejects.
        states.push_back({box->GetVariable(), box->GetCheckedCategories(), box->GetJoin()});
    }
    return states;
}

void TfrmObjectSpaceQueryIntf::RestoreBoxes(const std::vector<TQueryCondition>& states)
{
    // Boxes from Clear are only scheduled for deletion; m_boxes is already empty, so restored
    // boxes form a new stack.
    Clear();
    for (std::size_t index = 0; index < states.size(); ++index) {
        // Only the first restored box comes without a close button; RestoreState raises no event,
        // so nothing is evaluated here.
        TfrmFilterBox* box = AddBox(index > 0);
        box->RestoreState(states[index].Variable, states[index].Categories, states[index].Join);
    }
    // The first box can be closed exactly while another box exists.
    if (m_boxes.size() > 1) {
        m_boxes.front()->ShowCloseButton();
    }
}

void TfrmObjectSpaceQueryIntf::EvaluateAndReport()
{
    if (!m_columns) {
        // Init failed to build the columns: there is nothing to evaluate against, and boxes from before
        // would only name variables of an older table.
        if (OnResult) {
            OnResult(QString(), QString());
        }
        return;
    }
    // On failure the message is shown and the receiver is not called, so the map keeps its
    // previous result.
    TResult<TQueryResult> result = EvaluateQuery(Conditions(), *m_columns);
    if (!result) {
        TDialogs::MessageDlg(result.error(), TMsgDlgType::Information, TMsgButtons::Ok);
        return;
    }
    if (OnResult) {
        OnResult(result.value().Text, result.value().IDText());
    }
}
