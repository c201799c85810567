// SPDX-License-Identifier: MIT
// The clustering options dialog through its widgets: the method with its explanation and the cluster count.
#include "network/ui/fClusteringOptions.h"

#include "network/ui/ModalForm.h"

#include "ClusteringOptionsTestAccess.h"
#include "common/DialogScript.h"
#include "common/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// These are the explanation texts the dialog must show for each linkage method.
const QString SingleLink =
    QStringLiteral("The distance between two clusters is defined as the shortest distance "
                   "from any member of one cluster to any member of the other cluster.");
const QString CompleteLink =
    QStringLiteral("The distance between two clusters is defined as the longest distance "
                   "between any member of one cluster and any member of the other cluster.");
const QString AverageLink = QStringLiteral("Recommended. The distance between two clusters is defined as the "
                                           "average distance between the members of the two clusters.");

} // namespace

TEST(TfrmClusteringOptions, OpensOnTheIncomingMethodAndHandsBackTheChoice)
{
    // method is the incoming value, and shownMethod and shownExplanation are what the dialog must
    // open on. clusters is the text typed into the edit, ok chooses between OK and Cancel, and the
    // last two fields are the values expected back.
    struct Case
    {
        const char* name;
        int method;
        const char* shownMethod;
        QString shownExplanation;
        int chooseIndex; ///< -1: keep
        const char* clusters;
        bool ok;
        int outMethod;
        int outClusters;
    };
    // Incoming 1 and 2 open on Single and Complete link, while 0 and 7 fall back to Average link.
    // On OK the method comes back as the box index plus one, so Complete link at index 1 gives 2
    // and Average link gives 3. A count of 0 comes back as 1.
    const Case cases[] = {
        {"method 0 opens on Average link", 0, "Average link", AverageLink, -1, "4", true, 3, 4},
        {"method 7 opens on Average link", 7, "Average link", AverageLink, -1, "12", true, 3, 12},
        {"method 1 opens on Single link", 1, "Single link", SingleLink, 1, "5", true, 2, 5},
        {"0 clusters give 1", 2, "Complete link", CompleteLink, -1, "0", true, 2, 1},
        {"Cancel keeps both", 2, "Complete link", CompleteLink, 0, "9", false, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogScript script;
        script.Form(QStringLiteral("Clustering Options"), [&](QDialog& dialog) {
            return AnswerModal<TfrmClusteringOptions>(dialog, [&](TfrmClusteringOptions& form) {
                // The dialog has a fixed size of 332 by 156.
                EXPECT_EQ(form.size(), QSize(332, 156));
                EXPECT_FALSE(TClusteringOptionsTestAccess::MethodBox(form)->isEditable());
                EXPECT_EQ(TClusteringOptionsTestAccess::MethodBox(form)->currentText(),
                          QLatin1String(c.shownMethod));
                EXPECT_EQ(TClusteringOptionsTestAccess::Explanation(form)->text(), c.shownExplanation);
                // The edit always opens on "5", which is the incoming cluster count set before
                // Execute.
                EXPECT_EQ(TClusteringOptionsTestAccess::MaxClustersEdit(form)->text(), QStringLiteral("5"));
                if (c.chooseIndex >= 0) {
                    TClusteringOptionsTestAccess::MethodBox(form)->setCurrentIndex(c.chooseIndex);
                    // Changing the method updates the explanation at once: index 1 shows Complete
                    // link and index 0 shows Single link.
                    EXPECT_EQ(TClusteringOptionsTestAccess::Explanation(form)->text(),
                              c.chooseIndex == 1 ? CompleteLink : SingleLink);
                }
                TClusteringOptionsTestAccess::MaxClustersEdit(form)->setText(QLatin1String(c.clusters));
                (c.ok ? TClusteringOptionsTestAccess::OkButton(form)
                      : TClusteringOptionsTestAccess::CancelButton(form))
                    ->click();
            });
        });
        int method = c.method;
        int clusters = 5;
        // Execute returns 1 on OK and 2 on Cancel.
        EXPECT_EQ(TfrmClusteringOptions::Execute(method, clusters), c.ok ? 1 : 2);
        EXPECT_EQ(method, c.ok ? c.outMethod : c.method);
        // On Cancel the count stays at the incoming 5, even though "9" was typed.
        EXPECT_EQ(clusters, c.outClusters);
    }
}

TEST(TfrmClusteringOptions, AnEmptyOrOverflowingCountIsRefused)
{
    TDialogScript script;
    script.Form(QStringLiteral("Clustering Options"), [](QDialog& dialog) {
        return AnswerModal<TfrmClusteringOptions>(dialog, [](TfrmClusteringOptions& form) {
            // An empty text and an 11-digit number beyond 2147483647 are both refused. The form
            // stays open and each refusal raises one of the two messages scripted below.
            for (const char* refused : {"", "99999999999"}) {
                TClusteringOptionsTestAccess::MaxClustersEdit(form)->setText(QLatin1String(refused));
                TClusteringOptionsTestAccess::OkButton(form)->click();
                EXPECT_TRUE(form.isVisible()) << "\"" << refused << "\" is refused";
                // The focus check also passes when the form is not the active window, because then
                // the edit cannot hold the application's focus.
                EXPECT_TRUE(TClusteringOptionsTestAccess::MaxClustersEdit(form)->hasFocus() ||
                            !form.isActiveWindow());
            }
            TClusteringOptionsTestAccess::MaxClustersEdit(form)->clear();
            // Typed keys go through the edit's input filter, so from "-x7 " only the digit 7 is
            // kept.
            QTest::keyClicks(TClusteringOptionsTestAccess::MaxClustersEdit(form), QStringLiteral("-x7 "));
            EXPECT_EQ(TClusteringOptionsTestAccess::MaxClustersEdit(form)->text(), QStringLiteral("7"))
                << "only digits are typed";
            TClusteringOptionsTestAccess::OkButton(form)->click();
        });
    });
    // Two identical information messages are scripted, one for each refused OK, in the order they
    // appear. 2147483647 is the largest int.
    script.Message(QStringLiteral("Enter integer number between 1 and 2147483647"), TMsgDlgType::Information)
        .Message(QStringLiteral("Enter integer number between 1 and 2147483647"), TMsgDlgType::Information);
    int method = 3;
    int clusters = 5;
    // The third OK, with 7 in the edit, is accepted.
    EXPECT_EQ(TfrmClusteringOptions::Execute(method, clusters), 1);
    EXPECT_EQ(clusters, 7);
}
