// SPDX-License-Identifier: MIT
// The labeling dialog through its widgets.
#include "network/ui/fLabeling.h"

#include "network/ui/ModalForm.h"

#include "LabelingTestAccess.h"
#include "common/DialogScript.h"
#include "common/TestSupport.h"
#include "network/SubjectTables.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(TfrmLabeling, OpensOnTheIncomingAttributeAndHandsBackTheChoice)
{
    // A one-row table whose enabled column the dialog leaves out, so three attributes are offered.
    const auto subjects =
        MakeSubjectTable(QStringLiteral("ID Name Shape enabled"), {QStringLiteral("1 a Circle y")});
    struct Case
    {
        const char* name;
        const char* incoming;
        const char* shownAtStart;
        const char* choose; ///< nothing: keep the item shown at start
        bool ok;
        const char* outgoing;
    };
    // Names match regardless of case on the way in; a missing or empty name opens on the first
    // item; Cancel returns the incoming text unchanged, lower case included.
    const Case cases[] = {
        {"the incoming name in another case", "shape", "Shape", nullptr, true, "Shape"},
        {"a name the table lacks opens on the first", "Size", "ID", nullptr, true, "ID"},
        {"an empty name opens on the first", "", "ID", "Name", true, "Name"},
        {"Cancel keeps the incoming name", "shape", "Shape", "Name", false, "shape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogScript script;
        // Captures c by reference; the handler runs inside this iteration's Execute call.
        script.Form(QStringLiteral("Labels"), [&](QDialog& dialog) {
            return AnswerModal<TfrmLabeling>(dialog, [&](TfrmLabeling& form) {
                EXPECT_EQ(TLabelingTestAccess::AttributeBox(form)->count(), 3) << "enabled is not offered";
                EXPECT_EQ(TLabelingTestAccess::AttributeBox(form)->currentText(),
                          QLatin1String(c.shownAtStart));
                // The info line names the shown attribute and follows each ChooseAttribute.
                EXPECT_EQ(TLabelingTestAccess::Info(form)->text(),
                          QStringLiteral("Click OK to use \"%1\" attribute values as labels.")
                              .arg(QLatin1String(c.shownAtStart)));
                if (c.choose != nullptr) {
                    form.ChooseAttribute(QLatin1String(c.choose));
                    EXPECT_EQ(TLabelingTestAccess::Info(form)->text(),
                              QStringLiteral("Click OK to use \"%1\" attribute values as labels.")
                                  .arg(QLatin1String(c.choose)));
                }
                (c.ok ? TLabelingTestAccess::OkButton(form) : TLabelingTestAccess::CancelButton(form))
                    ->click();
            });
        });
        QString attribute = QLatin1String(c.incoming);
        // Execute returns 1 after OK and 2 after Cancel; on OK the attribute is the combo's text,
        // so shape comes back as Shape.
        EXPECT_EQ(TfrmLabeling::Execute(*subjects, attribute), c.ok ? 1 : 2);
        EXPECT_EQ(attribute, QLatin1String(c.outgoing));
    }
}

TEST(TfrmLabeling, AnEmptyTableKeepsTheStartingLine)
{
    TSubjects empty;
    TDialogScript script;
    script.Form(QStringLiteral("Labels"), [](QDialog& dialog) {
        return AnswerModal<TfrmLabeling>(dialog, [](TfrmLabeling& form) {
            // With no columns the combo is empty, so the info keeps its generic line and OK
            // overwrites Name with an empty text.
            EXPECT_EQ(TLabelingTestAccess::Info(form)->text(),
                      QStringLiteral("Click OK to use selected attribute values as labels."));
            TLabelingTestAccess::OkButton(form)->click();
        });
    });
    QString attribute = QStringLiteral("Name");
    EXPECT_EQ(TfrmLabeling::Execute(empty, attribute), 1);
    EXPECT_TRUE(attribute.isEmpty()) << "no item: an empty name, which the map ignores";
}
