// SPDX-License-Identifier: MIT
// The respondent picker through its widgets.
#include "network/ui/fSelectResp.h"

#include "network/ui/ModalForm.h"

#include "SelectRespTestAccess.h"
#include "common/DialogScript.h"
#include "common/TestSupport.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

// Each case scripts the modal "Respondents" form, optionally moves the current row, then presses
// OK or Cancel. Execute must return 1 for OK and 2 for Cancel.
TEST(TfrmSelectResp, HandsBackTheSelectedRespondentOnOkOnly)
{
    struct Case
    {
        const char* name;
        QStringList texts;
        int selectRow; ///< -1: keep the first
        bool ok;
        const char* chosen;
    };
    const Case cases[] = {
        {"the first is selected at start", {"r1", "r2", "r3"}, -1, true, "r1"},
        {"another selection", {"r1", "r2", "r3"}, 2, true, "r3"},
        {"Cancel gives nothing", {"r1", "r2"}, 1, false, ""},
        {"an empty list gives nothing", {}, -1, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogScript script;
        // The script is registered before Execute runs because Execute opens the form modally, and
        // the scripted answer is what closes it.
        script.Form(QStringLiteral("Respondents"), [&](QDialog& dialog) {
            return AnswerModal<TfrmSelectResp>(dialog, [&](TfrmSelectResp& form) {
                EXPECT_EQ(form.size(), QSize(250, 246));
                EXPECT_FALSE(TSelectRespTestAccess::OkButton(form)->isDefault())
                    << "OK is not the default button";
                EXPECT_EQ(TSelectRespTestAccess::List(form)->count(), c.texts.size());
                if (c.selectRow >= 0) {
                    // Without a row given, the first row stays current, so OK alone hands back
                    // "r1".
                    TSelectRespTestAccess::List(form)->setCurrentRow(c.selectRow);
                }
                (c.ok ? TSelectRespTestAccess::OkButton(form) : TSelectRespTestAccess::CancelButton(form))
                    ->click();
            });
        });
        // The sentinel "left over" shows that Execute overwrites the out-parameter in every case.
        // Both Cancel and an empty list leave it empty rather than untouched.
        QString chosen = QStringLiteral("left over");
        EXPECT_EQ(TfrmSelectResp::Execute(c.texts, chosen), c.ok ? 1 : 2);
        EXPECT_EQ(chosen, QLatin1String(c.chosen));
    }
}
