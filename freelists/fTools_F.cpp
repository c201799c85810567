// SPDX-License-Identifier: MIT
#include "freelists/fTools_F.h"

#include "freelists/fTools_FTree.h"

#include <QSplitter>
#include <QVBoxLayout>

// Lays the panel out as one vertical splitter filling it edge to edge, with the items tree on top.
// Only that tree gets the 2-pixel gap below its caption, because the respondents tree is built
// with topSpacer false.
TfrmTools::TfrmTools(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTools"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(8);
    Splitter1->setOpaqueResize(true);
    // Neither tree can be dragged down to nothing, so both filters stay reachable.
    Splitter1->setChildrenCollapsible(false);
    m_itemsTree = new TfrmToolsTree(Splitter1, true);
    m_itemsTree->setObjectName(QStringLiteral("ItemsTree"));
    m_itemsTree->SetCaption(QStringLiteral("Items - Filtering"));
    m_respondentsTree = new TfrmToolsTree(Splitter1, false);
    m_respondentsTree->setObjectName(QStringLiteral("RespondentsTree"));
    m_respondentsTree->SetCaption(QStringLiteral("Respondents - Filtering"));
    Splitter1->addWidget(m_itemsTree);
    Splitter1->addWidget(m_respondentsTree);
    // Both panes ask for the same 293 pixels. The splitter shares its real height out in that
    // proportion.
    Splitter1->setSizes({293, 293});
    layout->addWidget(Splitter1);
}
