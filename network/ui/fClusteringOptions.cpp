// SPDX-License-Identifier: MIT
// The hierarchical clustering options dialog.
#include "network/ui/fClusteringOptions.h"

#include "network/uStylingRules.h"
#include "network/ui/fSize.h"
#include "network/ui/uDialogParts.h"
#include "platform/uDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

TfrmClusteringOptions::TfrmClusteringOptions() : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("Clustering Options"));
    setFixedSize(332, 156);
    auto* methodLabel = new QLabel(QStringLiteral("Clustering method:"), this);
    methodLabel->setGeometry(8, 8, 225, 16);
    cbMethod = new QComboBox(this);
    cbMethod->setObjectName(QStringLiteral("cbMethod"));
    cbMethod->setEditable(false);
    // The items follow the order of ClusteringMethods, so an item's position + 1 is the method
    // number that Execute reads and writes.
    for (const char* method : ClusteringMethods) {
        cbMethod->addItem(QLatin1String(method));
    }
    cbMethod->setGeometry(8, 24, 225, 22);
    lbExplanation = new QLabel(this);
    lbExplanation->setObjectName(QStringLiteral("lbExplanation"));
    lbExplanation->setWordWrap(true);
    lbExplanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbExplanation->setGeometry(8, 52, 225, 64);
    auto* clustersLabel = new QLabel(QStringLiteral("Max. clusters to show:"), this);
    clustersLabel->setGeometry(8, 124, 150, 22);
    edMaxClusters = new QLineEdit(this);
    edMaxClusters->setObjectName(QStringLiteral("edMaxClusters"));
    edMaxClusters->setGeometry(160, 124, 73, 22);
    InstallNumberKeyFilter(edMaxClusters);
    // OK is wired to btnOKClick below, which closes the dialog only when the edit holds a number.
    AddOkCancel(this, btnOK, btnCancel, false, false);

    connect(cbMethod, &QComboBox::currentIndexChanged, this,
            [this](int index) { lbExplanation->setText(ClusteringMethodExplanation(index + 1)); });
    connect(btnOK, &QPushButton::clicked, this, [this]() { btnOKClick(); });
}

int TfrmClusteringOptions::Execute(int& method, int& maxClusters)
{
    TfrmClusteringOptions form;
    // An out-of-range method, such as 0 or 7, opens on position 2 (Average link); method 1 opens
    // on position 0.
    form.cbMethod->setCurrentIndex(method >= 1 && method <= 3 ? method - 1 : 2);
    // Set by hand because setCurrentIndex emits no signal when the index does not change: method 1
    // keeps position 0, which the first added item already made current, and the explanation would
    // otherwise stay empty.
    form.lbExplanation->setText(ClusteringMethodExplanation(form.cbMethod->currentIndex() + 1));
    form.edMaxClusters->setText(QString::number(maxClusters));
    const int result = TDialogs::ExecModal(form);
    if (result == mrOk) {
        method = form.cbMethod->currentIndex() + 1;
        // OK only closes on a number (see btnOKClick); the fallback keeps the incoming one.
        const int number = ReadInteger(form.edMaxClusters->text()).value_or(maxClusters);
        // A number of 0 or less becomes 1: "-5" gives 1 and "12" gives 12.
        maxClusters = number <= 0 ? 1 : number;
    }
    return result;
}

void TfrmClusteringOptions::btnOKClick()
{
    // An empty edit or digits beyond the integer range are no number: say so rather than close without one.
    if (!ReadInteger(edMaxClusters->text())) {
        // The dialog stays open and the refused edit is named with the accepted range 1 to the
        // largest int.
        RefuseNumber(edMaxClusters, 1, std::numeric_limits<int>::max());
        return;
    }
    accept();
}
