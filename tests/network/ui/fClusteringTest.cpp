// SPDX-License-Identifier: MIT
// The attribute clustering dialog through its widgets.
#include "network/ui/fClustering.h"

#include "network/ui/ModalForm.h"

#include "ClusteringTestAccess.h"
#include "common/DialogScript.h"
#include "common/TestSupport.h"
#include "network/SubjectTables.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(TfrmClustering, OffersAllAttributesAndTheUserVariables)
{
    // A one-row table is enough. _partition1 and Enabled are not offered, and "All attributes"
    // comes first.
    const auto subjects =
        MakeSubjectTable(QStringLiteral("ID Name _partition1 Enabled"), {QStringLiteral("1 a 1 y")});
    TDialogScript script;
    script.Form(QStringLiteral("Clusters"), [](QDialog& dialog) {
        return AnswerModal<TfrmClustering>(dialog, [](TfrmClustering& form) {
            QStringList items;
            for (int index = 0; index < TClusteringTestAccess::AttributeBox(form)->count(); ++index) {
                items.append(TClusteringTestAccess::AttributeBox(form)->itemText(index));
            }
            EXPECT_EQ(items, (QStringList{"All attributes", "ID", "Name"}));
            EXPECT_FALSE(TClusteringTestAccess::AttributeBox(form)->isEditable());
            // The information line names the current choice and changes with it.
            EXPECT_EQ(TClusteringTestAccess::Info(form)->text(),
                      QStringLiteral("Click OK to run attribute-based clustering for All attributes."));
            form.ChooseAttribute(QStringLiteral("Name"));
            EXPECT_EQ(TClusteringTestAccess::Info(form)->text(),
                      QStringLiteral("Click OK to run attribute-based clustering for attribute \"Name\"."));
            TClusteringTestAccess::OkButton(form)->click();
        });
    });
    QString attribute;
    // OK returns 1 and writes back the attribute that was chosen.
    EXPECT_EQ(TfrmClustering::Execute(*subjects, attribute), 1);
    EXPECT_EQ(attribute, QStringLiteral("Name"));

    // A second form on the same script is used for the Cancel run.
    script.Form(QStringLiteral("Clusters"), [](QDialog& dialog) {
        return AnswerModal<TfrmClustering>(
            dialog, [](TfrmClustering& form) { TClusteringTestAccess::CancelButton(form)->click(); });
    });
    // Cancel returns 2 but still overwrites attribute. It becomes "All attributes", the item shown
    // when the dialog closed, not the "Name" that came in.
    EXPECT_EQ(TfrmClustering::Execute(*subjects, attribute), 2);
    EXPECT_EQ(attribute, QStringLiteral("All attributes")) << "the item shown when the dialog closed";
}
