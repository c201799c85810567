// SPDX-License-Identifier: MIT
// The Text Data editor of both display windows: plain text whose lines may run to megabytes.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextDocument>

#include <vector>

class QDropEvent;
class QKeyEvent;
class QMimeData;
class QPrinter;

/// Lines longer than this are held in the editor as several blocks: Qt lays a whole block out again at
/// every keystroke, which for a line of megabytes takes seconds.
constexpr int LongLineLength = 4096;

/// \brief The Text Data editor. A line longer than LongLineLength is held cut into several blocks; the
/// editor knows the block separators that are cuts by their positions, which every change of the document
/// moves (a real line break typed or pasted is never a cut, and a cut erased with a selection is gone). The
/// cuts are the editor's own: everything that reads the text (Lines, the selection as copied or dragged,
/// Find, printing) joins the pieces again, and the keys that would erase or step over a cut (Backspace,
/// Delete, the arrow keys) act on the character beyond it. Cutting a line that grew too long is no edit of
/// the user's: it neither changes the text as read nor emits textChanged. The editor keeps no undo history
/// of its own (an undone change could not tell a cut from a line break).
class TSourceEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TSourceEditor(QWidget* parent = nullptr);

    /// The font of the text, without shaping: monospaced data-language text needs no kerning or ligatures,
    /// and without them laying out a line costs a look-up per character.
    void SetTextFont(const QFont& font);
    /// Replaces the whole text (as setPlainText does, signals and all), its long lines cut as they go in:
    /// a long line is never laid out in one piece.
    void SetText(const QString& text);

    /// The text line by line as typed: the pieces of a cut line joined, every character kept (no-break
    /// spaces stay what they are; a line separator typed with Shift+Enter ends a line).
    QStringList Lines() const;
    /// The selected text the way QTextCursor::selectedText gives it (U+2029 between lines), without the cuts.
    QString SelectedText() const;
    /// Finds text from the document position from on, as QTextDocument::find does (no-break spaces match
    /// blanks; whole words are not next to letters or digits), in the lines as typed: a match may run over a
    /// cut. The cursor selects the match; null when there is none.
    QTextCursor Find(const QString& text, int from, QTextDocument::FindFlags flags = {}) const;
    /// Prints the text as the editor shows it (its font and layout), the pieces of each line joined.
    void PrintText(QPrinter* printer) const;

    /// The position in the text as typed (lines ended by one character) of a document position.
    int TextPosition(int documentPosition) const;
    /// A cursor at a position in the text as typed.
    QTextCursor CursorAt(int textPosition) const;
    /// Whether the block continues the line of the block before it.
    bool IsContinuation(const QTextBlock& block) const;
    /// True while the editor is cutting its long lines: a change of the document then is none of the text.
    bool Cutting() const { return m_cutting; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// Cuts the lines that grew too long in the part of the document changed since the last cut.
    void CutChangedLines();
    /// Moves the caret over the cuts next to it in the direction of the key, so that the key acts on the
    /// character beyond them.
    void StepOverCuts(bool forward, bool keepAnchor);
    /// Wraps at the editor's edge while a line is held cut, so that a cut looks like a wrap.
    void UpdateWrap();

    /// The document positions of the cuts from from up to before to.
    std::vector<int> CutsBetween(int from, int to) const;

    /// The document positions of the block separators that are cuts, ascending.
    std::vector<int> m_cuts;
    bool m_cutting = false;
    bool m_dropping = false;
    bool m_cutQueued = false;
    int m_changedFrom = -1;
    int m_changedTo = -1;
};

/// The keys that make the first edit of a run of typing in the Text Data: backspace, space, the cursor and
/// editing block, digits, letters, the function keys and every key that types a character.
bool IsSourceEditingKey(const QKeyEvent* event);
