// SPDX-License-Identifier: MIT
// Answers a modal form of the map through its own widgets: shown as the active modal window, driven, and
// ended by its OK or Cancel button.
#pragma once

#include "platform/uDialogs.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

/// Shows the form the dialog service hands a test as the application's modal window, lets steps set its
/// controls and press its buttons, and returns the result the form ended with: mrOk when a button accepted
/// it, mrCancel otherwise.
template <typename TForm, typename TSteps> int AnswerModal(QDialog& dialog, TSteps&& steps)
{
    auto* form = dynamic_cast<TForm*>(&dialog);
    EXPECT_NE(form, nullptr) << "the form is of the expected class";
    if (form == nullptr) {
        return mrCancel;
    }
    form->setWindowModality(Qt::ApplicationModal);
    form->setResult(QDialog::Rejected);
    form->show();
    EXPECT_EQ(QApplication::activeModalWidget(), form);
    steps(*form);
    const int result = form->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    form->hide();
    return result;
}
