// SPDX-License-Identifier: MIT
// Pile-sort data to DyNetML (a new document or a merge into an existing one) and DyNetML back into the
// pile-sort data language.
#pragma once

#include "interchange/DNKorvanta.h"

#include "core/uResult.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <utility>
#include <vector>

class TRespPiles;
class TSubjects;

/// The message of every DyNetML document that cannot be loaded or merged into.
inline const char DyNetInvalidFormatMessage[] =
    "Invalid DyNetML format, could not continue operation, please specify another file.";

/// The answer of the "Export to DyNetML" dialog for a file that exists.
enum class TDyNetExistingFileChoice
{
    Overwrite,
    Insert,
    Cancel
};

/// \brief What the DyNetML translation needs from the windows: the status bar. Tests record it.
class IDyNetHost
{
public:
    virtual ~IDyNetHost() = default;
    /// Sets the main window's status text; the empty text clears it.
    virtual void SetStatusText(const QString& text) = 0;
};

/// \brief What the export and merge need besides the status bar: a message box and the command's dialogs.
class IDyNetExportHost : public IDyNetHost
{
public:
    /// A plain message box with an OK button and no icon.
    virtual void ShowMessage(const QString& text) = 0;
    /// The save dialog of the export: filter "XML Files (*.xml)|*.xml", default extension "xml", the folder
    /// must exist, no question when the file exists. The empty name when the user cancels.
    virtual QString ChooseExportFile() = 0;
    /// The "Export to DyNetML" dialog ("This file already exists, do you wish to overwrite this file?" with
    /// &Overwrite, &Insert and &Cancel; Cancel is the default).
    virtual TDyNetExistingFileChoice ChooseOverwriteOrInsert() = 0;
};

/// \brief The texts an export writes besides the data.
struct TDyNetExportTitles
{
    QString DataTitle;  ///< the data's title: names the pile-sort question and every response
    QString AppTitle;   ///< the application's title: the node set's ID and the question's text
    QString TimePeriod; ///< the time stamp of a new meta-matrix, see DyNetTimePeriod
};

/// The system's short date, a blank and its long time (without time zone).
QString DyNetTimePeriod(const QDateTime& now);

/// The first row whose key cell (column 0 when no variable is the key) equals the ID with the letters A to Z
/// lower-cased on both sides; the row count when there is none.
int FindAttributeRow(const TSubjects& subjects, const QString& id);

/// Appends one question item per row of the items table: ID from the key column, Name from the first other
/// column whatever its kind (column 1 when the key is first), Order the row number from 1, every further
/// column as a property.
void FillQuestionItems(const TSubjects& items, const TDyNetKorvantaQuestion& question);

/// Writes a new DyNetML document with the respondent blocks, respondents and items to FileName (replacing
/// it whole, or leaving it untouched on failure). Every row and block is exported, enabled or not.
TStatus WriteDyNetML(const std::vector<TRespPiles>& blocks, const TSubjects& respondents,
                     const TSubjects& items, const QString& fileName, const TDyNetExportTitles& titles,
                     IDyNetExportHost& host);

/// Merges the data into the DyNetML document in FileName and writes it back: the question of the data title
/// is refilled, each block's response to it replaced, new respondents appended; everything else stays. A file
/// that cannot be loaded, or holds content the document model cannot keep, gets the invalid-format message
/// and is left untouched (declined: the message has told the user).
TWriteResult InsertIntoDyNetML(const std::vector<TRespPiles>& blocks, const TSubjects& respondents,
                               const TSubjects& items, const QString& fileName,
                               const TDyNetExportTitles& titles, IDyNetExportHost& host);

/// The export command: asks for a file, and for an existing one whether to overwrite it or merge into it.
/// Cancelling writes nothing. A failure of writing is returned for the command to report.
TStatus ExportToDyNetML(const std::vector<TRespPiles>& blocks, const TSubjects& respondents,
                        const TSubjects& items, const TDyNetExportTitles& titles, IDyNetExportHost& host);

/// What became of a DyNetML translation.
enum class TDyNetTranslateOutcome
{
    Translated, ///< the text is in the temporary file
    Declined,   ///< nothing was written: the document gave no data, and the shown log has said so
    Failed,     ///< the temporary file could not be written; the status says why
};

/// \brief A translation's outcome with its temporary file (only when Translated) and the status that says
/// why it failed (a success unless the outcome is Failed).
class [[nodiscard]] TDyNetTranslation
{
public:
    static TDyNetTranslation Translated(std::unique_ptr<QTemporaryFile> file)
    {
        return TDyNetTranslation(TDyNetTranslateOutcome::Translated, std::move(file), TStatus());
    }
    static TDyNetTranslation Declined()
    {
        return TDyNetTranslation(TDyNetTranslateOutcome::Declined, nullptr, TStatus());
    }
    static TDyNetTranslation Failed(TStatus status)
    {
        return TDyNetTranslation(TDyNetTranslateOutcome::Failed, nullptr, std::move(status));
    }

    TDyNetTranslateOutcome outcome() const { return m_outcome; }
    bool ok() const { return m_outcome != TDyNetTranslateOutcome::Failed; }
    const TStatus& status() const { return m_status; }
    const QString& error() const { return m_status.error(); }
    /// The temporary file of a translation; nullptr for any other outcome.
    QTemporaryFile* file() const { return m_file.get(); }
    /// Hands the temporary file over (it is removed when freed); nullptr for any other outcome.
    std::unique_ptr<QTemporaryFile> TakeFile() { return std::move(m_file); }

private:
    TDyNetTranslation(TDyNetTranslateOutcome outcome, std::unique_ptr<QTemporaryFile> file, TStatus status)
        : m_outcome(outcome), m_file(std::move(file)), m_status(std::move(status))
    {
    }
    TDyNetTranslateOutcome m_outcome;
    std::unique_ptr<QTemporaryFile> m_file;
    TStatus m_status;
};

/// Translates the DyNetML document in FileName into pile-sort data-language text, written (UTF-8, CR LF)
/// to a new temporary file in the system temp folder. The file is removed when the translation (or the file
/// taken from it) is freed, so the caller keeps it until it has loaded the text. A document that cannot be
/// loaded or holds no meta-matrix logs the invalid-format line, shows the log and is declined; a file that
/// cannot be written is a failure.
TDyNetTranslation TranslateDyNetML(const QString& fileName, IDyNetHost& host);

/// The data-language text of a translation, without writing it (the lines joined with CR LF).
/// Empty when the document cannot be loaded or holds no meta-matrix.
QString TranslateDyNetMLText(const QString& fileName);
