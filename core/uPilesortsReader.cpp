// SPDX-License-Identifier: MIT
#include "core/uPilesortsReader.h"

#include "core/uCommonObjects.h"
#include "core/uPilesorts.h"
#include "core/uStrings6.h"

#include <optional>

namespace {

bool IsBlank(QChar c)
{
    // A character is blank when it is in the BlankChars set.
    return BlankChars.Contains(c);
}

/// The lower-cased line's first word is exactly Word (followed by a blank, ":" or the end).
bool FirstWordIs(const QString& lowerLine, QLatin1StringView word)
{
    // "label", "label x" and "label:" match the word "label", but "labels" does not.
    if (!lowerLine.startsWith(word)) {
        return false;
    }
    if (lowerLine.size() == word.size()) {
        return true;
    }
    const QChar next = lowerLine.at(word.size());
    return IsBlank(next) || next == u':';
}

/// Where "label" begins when a pile line is a pile label line: right after "pile" and any blanks, followed by
/// a blank or ":". -1 for every other line, so an item or pile named like "label" stays what it is.
qsizetype PileLabelPosition(const QString& lowerLine)
{
    // Callers pass only lines that start with "pile". For "pile  label 3: text" the blanks are
    // skipped and pos ends at 6.
    qsizetype pos = 4; // after "pile"
    while (pos < lowerLine.size() && IsBlank(lowerLine.at(pos))) {
        ++pos;
    }
    if (!FirstWordIs(lowerLine.mid(pos), QLatin1StringView("label"))) {
        return -1;
    }
    return pos;
}

/// The respondent ID of a "resp" line (already trimmed); L is the line in lower case.
QString RespondentIDOf(const QString& line, const QString& lowerLine)
{
    QString id;
    // A bare "resp" or "respondent" gives an empty ID. "respondent..." keeps what follows its ten
    // letters, and any other form keeps what follows the first space, or the whole line when there
    // is none.
    if (lowerLine == QLatin1String("respondent") || lowerLine == QLatin1String("resp")) {
        id.clear();
    } else if (lowerLine.startsWith(QLatin1String("respondent"))) {
        id = line.mid(10);
    } else {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        id = space >= 0 ? line.mid(space + 1) : line;
    }
    // The raw ID is trimmed, its blank runs collapsed, blanks turned into underscores, unquoted,
    // and only then read as a data value.
    return ReadDataValue(Unquote(BlanksToUnderscores(CollapseBlanks(TrimBlanks(id)))));
}

} // namespace

// ---- scanning
// -------------------------------------------------------------------------------------------------

TPilesortsReader::TTag TPilesortsReader::NextTag()
{
    QString word;
    if (!NextTagWord(word)) {
        return TTag::End;
    }
    // Comments are classified first, so a comment tag never counts as a section. "title" must
    // match exactly, while the other tags go through the Is...Tag predicates.
    if (IsCommentTag(word)) {
        return TTag::Comment;
    }
    if (word == QLatin1String("title")) {
        return TTag::Title;
    }
    if (IsItemsTag(word)) {
        return TTag::Items;
    }
    if (IsRespondentsTag(word)) {
        return TTag::Respondents;
    }
    if (IsPilesortsTag(word)) {
        return TTag::Pilesorts;
    }
    return TTag::Other;
}

bool TPilesortsReader::ScanSections(const QString& fileName)
{
    // This is a pre-pass over the whole file: Sections is reset, then one flag is ORed in for each
    // section tag found.
    m_data.Sections = {};
    SetFileName(fileName);
    if (!Open()) {
        return false;
    }
    // An empty file is closed and reported as holding no section.
    if (AtEnd()) {
        Close();
        return false;
    }
    for (TTag tag = NextTag(); tag != TTag::End; tag = NextTag()) {
        switch (tag) {
        case TTag::Title:
            m_data.Sections |= dsTitle;
            break;
        case TTag::Items:
            // Items and respondents count only when their second word is "data", so a variables
            // block sets no flag here.
            if (ReadSecondWord() == QLatin1String("data")) {
                m_data.Sections |= dsItemData;
            }
            break;
        case TTag::Respondents:
            if (ReadSecondWord() == QLatin1String("data")) {
                m_data.Sections |= dsRespondentData;
            }
            break;
        case TTag::Pilesorts:
            m_data.Sections |= dsPilesorts;
            break;
        default:
            break;
        }
    }
    Close();
    return m_data.Sections != TDLSections();
}

// ---- reading
// --------------------------------------------------------------------------------------------------

TPilesortsReadResult TPilesortsReader::LoadFromFile(const QString& fileName)
{
    m_data.Clear();
    return ReadSections(fileName, AllDLSections);
}

TPilesortsReadResult TPilesortsReader::ReadSections(const QString& fileName, TDLSections sections)
{
    // The scan runs first, so Sections describes the whole file even when only some sections are
    // read. Its result is ignored, and OpenDataFile below reports a missing or empty file.
    ScanSections(fileName);
    if (const TOpenDataResult opened = OpenDataFile(fileName); opened != odOpened) {
        return TPilesortsReadResult(opened);
    }
    // This is set when a requested section tag is met, even if the section's body turns out empty.
    bool anyRead = false;
    for (TTag tag = NextTag(); tag != TTag::End; tag = NextTag()) {
        switch (tag) {
        case TTag::Title:
            if (sections.testFlag(dsTitle)) {
                ReadTitleSection();
                anyRead = true;
            }
            break;
        case TTag::Items:
        case TTag::Respondents: {
            const bool items = tag == TTag::Items;
            const QString word = ReadSecondWord();
            if (IsVariablesTag(word)) {
                // accepted; its lines are passed over like text outside sections
                if (sections.testFlag(items ? dsItemVariables : dsRespondentVariables)) {
                    anyRead = true;
                }
            } else if (word == QLatin1String("data") &&
                       sections.testFlag(items ? dsItemData : dsRespondentData)) {
                // BeginSection is called before each section reader.
                BeginSection();
                ReadDataSection(items ? m_data.Items : m_data.Respondents);
                anyRead = true;
            }
            break;
        }
        case TTag::Pilesorts:
            if (sections.testFlag(dsPilesorts)) {
                BeginSection();
                ReadPilesortsSection();
                anyRead = true;
            }
            break;
        default:
            break; // comments and unknown tags: the scan goes on to the next "*" or "/"
        }
    }
    // After a read, every row is enabled, including rows added to the same object by earlier
    // reads.
    m_data.Items.EnableAll(true);
    m_data.Respondents.EnableAll(true);
    Close();
    if (!anyRead) {
        return psrNoSection;
    }
    // The default title is given only when at least one section was read.
    if (m_data.Title.isEmpty()) {
        m_data.Title = QStringLiteral("No title");
    }
    return psrRead;
}

void TPilesortsReader::ReadTitleSection()
{
    m_data.Title = ReadTitleText(true, false, true);
}

void TPilesortsReader::ReadDataSection(TSubjects& subjects)
{
    // The first non-empty line is the header and gives the column map. Every later line is a row
    // placed through that map.
    bool header = true;
    TColumnMap columns;
    QString line;
    while (NextSectionLine(line)) {
        line = TrimBlanks(StripComment(line));
        if (line.isEmpty()) {
            continue;
        }
        line = Unquote(CollapseBlanks(line));
        if (line.isEmpty()) {
            // Unquoting can empty a line that was not empty after trimming.
            continue; // a line of only "" holds no value at all
        }
        if (header) {
            columns = subjects.AddDataHeader(line);
            header = false;
        } else {
            subjects.AddDataRow(line, columns);
        }
    }
    // Variable kinds are assigned once, after all rows are in.
    subjects.AssignVariableKinds();
}

void TPilesortsReader::ReadPilesortsSection()
{
    struct TPendingLabel
    {
        QString PileID;
        QString Text;
    };
    // Parse state: the open respondent block, the open pile, a pile label waiting for its pile,
    // and whether plain lines extend that label.
    std::optional<TRespPiles> block;
    std::optional<TPile> pile;
    std::optional<TPendingLabel> pending;
    bool continuation = false;

    // A pending label with the pile's ID is attached (and consumed); a pile without a block is not kept.
    auto closePile = [&]() {
        if (pile && block) {
            if (pending && pending->PileID == pile->ID) {
                pile->Label = pending->Text;
                pending.reset();
            }
            block->AddPile(*pile);
        }
        pile.reset();
    };
    auto closeBlock = [&]() {
        // Pending labels and label continuation never carry over from one respondent to the next.
        closePile();
        if (block) {
            m_data.Pilesorts.Add(std::move(*block));
        }
        block.reset();
        pending.reset();
        continuation = false;
    };

    QString line;
    while (NextSectionLine(line)) {
        line = TrimBlanks(StripComment(line));
        if (line.isEmpty()) {
            continue;
        }
        const QString lower = line.toLower();
        // A "label" line sets the label of the whole pile sort, kept as the full line; a later one
        // replaces it.
        if (FirstWordIs(lower, QLatin1StringView("label"))) {
            m_data.Pilesorts.Label = line;
            continue;
        }
        // Any line starting with "resp", "respondent" included, closes the open block and starts a
        // new one.
        if (lower.startsWith(QLatin1String("resp"))) {
            closeBlock();
            block.emplace();
            block->ID = RespondentIDOf(line, lower);
            continue;
        }
        // A "pile" line without a colon is not a pile header; it falls through to be read as
        // items.
        const qsizetype colon = lower.indexOf(QLatin1Char(':'));
        if (lower.startsWith(QLatin1String("pile")) && colon >= 0) {
            const qsizetype labelPos = PileLabelPosition(lower);
            // The word "label" must end at or before the colon. For "pile  label 3: text",
            // labelPos is 6 and colon is 13, so 11 <= 13, the pile ID is "3" and the label is
            // "text".
            if (labelPos >= 0 && labelPos + 5 <= colon) {
                // A label already pending for the open pile is applied before the new one replaces
                // it.
                if (pending && pile && pending->PileID == pile->ID) {
                    pile->Label = pending->Text;
                }
                pending = TPendingLabel{TrimBlanks(line.mid(labelPos + 5, colon - labelPos - 5)),
                                        TrimBlanks(line.mid(colon + 1))};
                continuation = true;
            } else {
                closePile();
                pile.emplace();
                // The pile ID lies between "pile" and the colon: "pile 2: a b" gives ID "2" and
                // items " a b".
                pile->ID = TrimBlanks(line.mid(4, colon - 4));
                // This attaches a label that came before its pile line.
                if (pending && pending->PileID == pile->ID) {
                    pile->Label = pending->Text;
                }
                pending.reset();
                continuation = false;
                const QString rest = line.mid(colon + 1);
                if (!TrimBlanks(rest).isEmpty()) {
                    pile->AddItems(rest);
                }
            }
            continue;
        }
        // Continuation lines join the pending label with single spaces.
        if (continuation && pending) {
            // a label begun on the next line gains no leading blank
            if (!pending->Text.isEmpty()) {
                pending->Text += QLatin1Char(' ');
            }
            pending->Text += line;
            continue;
        }
        // Item lines go to the open pile. Lines containing "nopile" anywhere, and lines met before
        // the first pile, are dropped.
        if (pile && !line.contains(QLatin1String("nopile"))) {
            pile->AddItems(line);
        }
    }
    // The last pile and block are stored when the section ends.
    closeBlock();
}
