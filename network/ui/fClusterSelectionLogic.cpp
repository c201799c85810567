// SPDX-License-Identifier: MIT
// The cluster panel of a map tab.
#include "network/ui/fClusterSelectionLogic.h"

#include "core/uCommonObjects.h"
#include "network/uClusterSelection.h"
#include "network/ui/fFilterBox.h"
#include "network/ui/uDialogParts.h"
#include "platform/uDialogs.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

// AddBoxHolder is handed m_holderLayout, and Init later inserts each new box into that layout
// inside the scroll area's widget, so the constructor must run before any Init.
TfrmClusterSelectionLogic::TfrmClusterSelectionLogic(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmClusterSelectionLogic"));
    setFixedWidth(197);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(Panel1);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    sbClusterHolder = AddBoxHolder(Panel1, QStringLiteral("sbClusterHolder"), m_holderLayout);
    m_holderContents = sbClusterHolder->widget();
    layout->addWidget(sbClusterHolder);
}

TfrmClusterSelectionLogic::~TfrmClusterSelectionLogic()
{
    // The receiver is cleared and the box's callbacks are emptied first, so a late change in the
    // box cannot reach Refresh on a panel that is being destroyed.
    OnClusters = nullptr;
    if (m_box != nullptr) {
        m_box->SetCallbacks(nullptr, nullptr, nullptr);
    }
}

TStatus TfrmClusterSelectionLogic::Init(const TSubjects& subjects, TClustersEvent onClusters)
{
    // The columns are emptied before they are rebuilt, so after a failure Refresh finds no columns
    // and builds nothing from the old partitions.
    m_columns.reset();
    TResult<TDLColumnList> columns = TDLColumnList::CreatePartitions(subjects);
    if (!columns) {
        return TStatus::Failure(columns.error());
    }
    m_columns = std::move(columns.value());
    // The old box loses its callbacks and leaves the layout at once, but it is deleted only on a
    // later pass of the event loop; hiding it keeps it off screen until then.
    if (m_box != nullptr) {
        m_box->SetCallbacks(nullptr, nullptr, nullptr);
        m_holderLayout->removeWidget(m_box);
        m_box->hide();
        m_box->deleteLater();
    }
    m_box = new TfrmFilterBox(m_holderContents);
    // Position 0 puts the box first in the holder's layout.
    m_holderLayout->insertWidget(0, m_box);
    m_box->SetColumnText(m_columns->GetColumnText());
    // Only the change callback is set: the close button is hidden and the join list made
    // invisible, so this box gives no join or close events.
    m_box->SetCallbacks(nullptr, nullptr, [this]() { Refresh(); });
    m_box->HideCloseButton();
    m_box->ShowColorChooser();
    m_box->SetJoinVisible(false);
    m_box->show();
    // The receiver is set before Refresh so that the first call reaches it; SetColumnText leaves
    // no variable chosen, so this first call hands two empty texts.
    OnClusters = std::move(onClusters);
    Refresh();
    return {};
}

void TfrmClusterSelectionLogic::SelectFirstVariable()
{
    if (m_box != nullptr) {
        m_box->SelectVariable(0);
    }
}

void TfrmClusterSelectionLogic::Refresh()
{
    TClusterTexts texts;
    // Texts are built only when the box has a variable and at least one ticked cluster; otherwise
    // both texts stay empty and the receiver clears its outlines with them.
    if (m_box != nullptr && m_columns && m_box->IsComplete()) {
        TResult<TClusterTexts> built = BuildClusterTexts(
            *m_columns, m_box->GetVariable(), m_box->GetCheckedCategories(), m_box->GetCheckedColors());
        // On a build failure the message is shown and the receiver is not called this time.
        if (!built) {
            TDialogs::MessageDlg(built.error(), TMsgDlgType::Information, TMsgButtons::Ok);
            return;
        }
        texts = built.value();
    }
    if (OnClusters) {
        OnClusters(texts.Clusters, texts.Colors);
    }
}

QString TfrmClusterSelectionLogic::Variable() const
{
    return m_box != nullptr ? m_box->GetVariable() : QString();
}

QStringList TfrmClusterSelectionLogic::Checked() const
{
    return m_box != nullptr ? m_box->GetCheckedCategories() : QStringList();
}

void TfrmClusterSelectionLogic::RestoreState(const QString& variable, const QStringList& checked)
{
    if (m_box != nullptr) {
        // The box's RestoreState calls no callback of its own, so Refresh is called here to hand
        // the restored clusters on; the empty join clears the box's join list.
        m_box->RestoreState(variable, checked, QString());
    }
    Refresh();
}
