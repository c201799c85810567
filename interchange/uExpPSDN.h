// SPDX-License-Identifier: MIT
// Pile-sort data to DyNetML (a new document or a merge into an existing one) and DyNetML back into the
// pile-sort data language.
#pragma once

#include "core/uResult.h"

#include <QString>
#include <QTemporaryFile>

#include <memory>

/// The message of every DyNetML document that cannot be loaded or merged into.
inline const char DyNetInvalidFormatMessage[] =
    "Invalid DyNetML format, could not continue operation, please specify another file.";

/// \brief What the DyNetML operations need from the windows: the status bar, message boxes and the dialogs
/// of the export command. Tests answer them.
class IDyNetHost
{
public:
    virtual ~IDyNetHost() = default;
    /// Sets the main window's status text; the empty text clears it.
    virtual void SetStatusText(const QString& text) = 0;
};

/// Translates the DyNetML document in FileName into pile-sort data-language text, written (UTF-8, CR LF)
/// to a new temporary file in the system temp folder. The file is removed when the returned object is freed,
/// so the caller keeps it until it has loaded the text. A document that cannot be loaded or holds no
/// meta-matrix logs the invalid-format line, shows the log and gives nullptr; a file that cannot be written
/// is a failure.
TResult<std::unique_ptr<QTemporaryFile>> TranslateDyNetML(const QString& fileName, IDyNetHost& host);

/// The data-language text of a translation, without writing it (the lines joined with CR LF).
/// Empty when the document cannot be loaded or holds no meta-matrix.
QString TranslateDyNetMLText(const QString& fileName);
