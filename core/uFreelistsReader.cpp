// SPDX-License-Identifier: MIT
#include "core/uFreelistsReader.h"

#include "core/uFreelists.h"
#include "core/uStrings6.h"

#include <optional>

namespace {

// Only ASCII digits and letters count, so an accented letter at either end of an ID is trimmed
// away like punctuation.
bool IsAsciiAlphanumeric(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

/// Comment, blanks and control characters removed, one leading "#" dropped. The cleaning is repeated until it
/// leaves the line as it is: a span in braces gone can bring two slashes together ("a/{x}/b"), which would
/// cut the rest once the line is written and read again.
QString CleanFreelistLine(const QString& line)
{
    QString text = CleanListLine(line);
    // The loop stops only when another cleaning pass returns the same text, so the "#" test below
    // sees the fully cleaned line.
    for (QString again = CleanListLine(text); again != text; again = CleanListLine(text)) {
        text = again;
    }
    // Only one "#" is dropped, after cleaning, so "##x" keeps "#x".
    if (text.startsWith(u'#')) {
        text.remove(0, 1);
    }
    return text;
}

/// The ID of a "respondent" or "resp" line.
QString FreelistRespondentID(const QString& line)
{
    static const QLatin1String respondent("respondent");
    static const QLatin1String resp("resp");
    QString rest;
    // The longer keyword is tried first so that "respondent 7" gives "7" and not the text after
    // "resp".
    if (line.startsWith(respondent, Qt::CaseInsensitive)) {
        rest = line.mid(respondent.size());
    } else if (line.size() > resp.size()) {
        // After the first blank, else after the first TAB; "resp12" (neither) takes what follows "resp".
        qsizetype cut = line.indexOf(u' ');
        const qsizetype noBreak = line.indexOf(u'\u00A0');
        // A no-break space that comes before the first plain space is the cut point, so either
        // kind of blank separates the keyword from the ID.
        if (cut < 0 || (noBreak >= 0 && noBreak < cut)) {
            cut = noBreak;
        }
        if (cut < 0) {
            cut = line.indexOf(u'\t');
        }
        // The line "resp" alone, four characters, skips this branch and yields an empty ID, which
        // CheckFreelists reports as -116.
        rest = cut >= 0 ? line.mid(cut + 1) : line.mid(resp.size());
    }
    // Any leading or trailing characters that are not ASCII alphanumerics are dropped last, so
    // "resp #12." gives "12".
    return TrimNonAlphanumerics(Unquote(CollapseBlanks(TrimBlanks(rest))));
}

// Pairs a status code with its message text, which may hold one "%s" for the detail.
struct TCodeMessage
{
    int Code;
    const char* Message;
};

// Codes -115 to -126 only; codes from 0 to -99 are handled by the pile-sort messages.
const TCodeMessage FreelistsMessages[] = {
    {-115, "Respondents/Freelists data not found"},
    {-116, "One or more respondents ID is empty"},
    {-117, "Respondent ID not found in respondents list: \"%s\""},
    {-118, "Freelists section:  freelists missed. %s"},
    {-119, "Freelists item ID not found in items list. %s"},
    {-120, "Freelists section:  ID and data missed for respondent \"%s\""},
    {-121, "Freelists section: empty list. %s"},
    {-122, "Not enough enabled Items to continue processing"},
    {-123, "Not enough enabled Respondents to continue processing"},
    {-124, "Freelists section: Not enough enabled Respondents to continue processing"},
    {-125, "Items data section - Incompatible data format (number of columns)"},
    {-126, "Respondents data section - Incompatible data format (number of columns)"},
};

} // namespace

QString GetFreelistsErrorText(int code, const QString& detail)
{
    // Zero and the shared range 0 to -99 go to the pile-sort texts; only codes below -99 are
    // looked up in this table.
    if (code <= 0 && code >= -99) {
        return GetPilesortsErrorText(code, detail);
    }
    for (const TCodeMessage& entry : FreelistsMessages) {
        if (entry.Code == code) {
            // Plain replacement: an ID is never read as a format.
            QString message = QString::fromLatin1(entry.Message);
            // Every "%s" takes the detail; a message without one drops the detail from the text,
            // although FreelistsStatus still carries it in the status.
            message.replace(QLatin1String("%s"), VisibleText(detail));
            return message;
        }
    }
    return QStringLiteral("Pilesorts: unknown error");
}

TStatus FreelistsStatus(int code, const QString& detail)
{
    // Code 0 gives the default status, with no message.
    if (code == 0) {
        return TStatus();
    }
    return TStatus::Failure(GetFreelistsErrorText(code, detail), code, detail);
}

bool IsFreelistsKeyword(const QString& word)
{
    // A prefix test without regard to case, so "freelist", "Freelists" and "FREELISTS" all start
    // the section.
    return word.startsWith(QLatin1String("freelist"), Qt::CaseInsensitive);
}

QString TrimNonAlphanumerics(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && !IsAsciiAlphanumeric(text.at(first))) {
        ++first;
    }
    while (last > first && !IsAsciiAlphanumeric(text.at(last - 1))) {
        --last;
    }
    // When nothing is trimmed the argument comes back as it is; text with no alphanumeric at all
    // gives an empty string.
    return (first == 0 && last == text.size()) ? text : text.mid(first, last - first);
}

// ---- scanning and reading ---------------------------------------------------------------------------------

bool TFreelistsReader::ScanSections(const QString& fileName)
{
    // Sections is emptied first, so a failed open returns false with no flags set.
    m_data.Sections = {};
    SetFileName(fileName);
    if (!Open()) {
        return false;
    }
    QString word;
    while (NextTagWord(word)) {
        if (IsCommentTag(word)) {
            continue;
        }
        if (word == QLatin1String("title")) {
            m_data.Sections |= dsTitle;
        } else if (IsItemsTag(word)) {
            // Items and respondents sections are recorded only when the second word is "data";
            // variable sections set no flag here.
            if (ReadSecondWord() == QLatin1String("data")) {
                m_data.Sections |= dsItemData;
            }
        } else if (IsRespondentsTag(word)) {
            if (ReadSecondWord() == QLatin1String("data")) {
                m_data.Sections |= dsRespondentData;
            }
        } else if (IsPilesortsTag(word)) {
            m_data.Sections |= dsPilesorts;
        } else if (IsFreelistsKeyword(word)) {
            m_data.Sections |= dsFreelists;
        }
    }
    Close();
    // True only when at least one known section was found.
    return m_data.Sections != TDLSections();
}

TFreelistsReadResult TFreelistsReader::LoadFromFile(const QString& fileName)
{
    m_data.Clear();
    return ReadSections(fileName, AllDLSections);
}

TFreelistsReadResult TFreelistsReader::ReadSections(const QString& fileName, TDLSections sections)
{
    if (const TOpenDataResult opened = OpenDataFile(fileName); opened != odOpened) {
        return TFreelistsReadResult(opened);
    }
    TFreelistsReadResult result = flrRead;
    bool anyRead = false;
    QString word;
    // Reading stops at the first section whose columns do not fit, so later sections are not read.
    while (result == flrRead && NextTagWord(word)) {
        if (IsCommentTag(word)) {
            continue;
        }
        if (word == QLatin1String("title")) {
            if (sections.testFlag(dsTitle)) {
                ReadTitleSection();
                anyRead = true;
            }
        } else if (IsItemsTag(word) || IsRespondentsTag(word)) {
            // The flag chooses both the table to fill and which mismatch result to report.
            const bool items = IsItemsTag(word);
            const QString second = ReadSecondWord();
            if (IsVariablesTag(second)) {
                // accepted; its lines are passed over like text outside sections
                if (sections.testFlag(items ? dsItemVariables : dsRespondentVariables)) {
                    // A requested variables section counts as read although nothing is stored from
                    // it.
                    anyRead = true;
                }
            } else if (second == QLatin1String("data") &&
                       sections.testFlag(items ? dsItemData : dsRespondentData)) {
                BeginSection();
                anyRead = true;
                // A header that does not fit the existing table makes the whole read fail.
                if (!ReadDataSection(items ? m_data.Items : m_data.Respondents)) {
                    result = items ? flrItemColumnsMismatch : flrRespondentColumnsMismatch;
                }
            }
        } else if (IsPilesortsTag(word)) {
            // pile sorts are not read here and do not count as a section read
        } else if (IsFreelistsKeyword(word)) {
            if (sections.testFlag(dsFreelists)) {
                BeginSection();
                ReadFreelistsSection();
                anyRead = true;
            }
        }
    }
    // Respondents are enabled only after a successful read.
    if (result == flrRead) {
        m_data.Respondents.EnableAll(true);
    }
    Close();
    // A file whose sections were all unrequested or unknown fails as flrNoSection even though it
    // opened.
    if (result == flrRead && !anyRead) {
        result = flrNoSection;
    }
    if (result == flrRead && m_data.Title.isEmpty()) {
        m_data.Title = QStringLiteral("No title");
    }
    return result;
}

void TFreelistsReader::ReadTitleSection()
{
    // Comments are not stripped from title lines; a line beginning with "*" or "/" ends the section.
    m_data.Title = ReadTitleText(false, true, false);
}

bool TFreelistsReader::ReadDataSection(TSubjects& subjects)
{
    // The first non-empty line after comments are removed is taken as the header; every later line
    // is a data row.
    bool header = true;
    bool fits = true;
    TColumnMap columns;
    QString line;
    while (NextSectionLine(line)) {
        line = TrimBlanks(StripComment(line));
        if (line.isEmpty() || !fits) {
            continue; // the lines of a section whose header does not fit are passed over
        }
        line = CollapseBlanks(line);
        if (header) {
            header = false;
            const QStringList names = ReadHeaderNames(line);
            // An empty table accepts any header; a table that already has variables needs the new
            // names at the same positions.
            if (subjects.VariableCount() > 0) {
                // A later section must name the table's variables in their order (a prefix of them).
                for (int k = 0; k < names.size() && fits; ++k) {
                    // Example: for variables Age, Sex, the header "Age Sex" fits and "Sex Age"
                    // fails at k = 0.
                    fits = subjects.Variables().IndexOf(names[k]) == k;
                }
                if (!fits) {
                    continue;
                }
            }
            // The column map from the header places each value of the following rows.
            columns = subjects.AddDataHeader(names);
        } else {
            subjects.AddDataRow(line, columns);
        }
    }
    // Kinds are assigned only when every row was added.
    if (fits) {
        subjects.AssignVariableKinds();
    }
    return fits;
}

void TFreelistsReader::ReadFreelistsSection()
{
    // Empty until the first respondent line, which is how items before it are recognised.
    std::optional<TRespFreelist> current;
    QStringList items;
    auto closeList = [&]() {
        if (current) {
            // Both lists share one copy until either changes.
            current->Items = items;
            current->ItemsAsRead = items;
            m_data.Freelists.Add(std::move(*current));
        }
        current.reset();
        items.clear();
    };
    QString line;
    while (NextSectionLine(line)) {
        line = CleanFreelistLine(line);
        if (line.isEmpty()) {
            continue;
        }
        // The whole cleaned line, keyword included, is kept; a later label line replaces an
        // earlier one.
        if (line.startsWith(QLatin1String("label"), Qt::CaseInsensitive)) {
            m_data.Freelists.Label = line;
        } else if (line.startsWith(QLatin1String("resp"), Qt::CaseInsensitive)) {
            // Any line that starts with "resp", in any case, ends the open list and begins a new
            // one, so an item spelled that way must come in double quotes to stay an item.
            closeList();
            // Lists are added in file order and IDs are not merged here; a repeated ID is kept as
            // a second list and reported by CheckFreelists as -120.
            current.emplace();
            current->ID = FreelistRespondentID(line);
        } else if (current) {
            // Items before the first respondent line have no list and are passed over.
            QString item = Unquote(CollapseBlanks(TrimBlanks(line)));
            // An item that is empty after unquoting is skipped and takes no place in the list.
            if (!item.isEmpty()) {
                items.append(ReadListItem(item));
            }
        }
    }
    // Closes the last list; a respondent line with no items still adds an empty list, which
    // CheckFreelists reports as -118.
    closeList();
}
