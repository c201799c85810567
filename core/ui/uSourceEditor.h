// SPDX-License-Identifier: MIT
// The Text Data editor of both display windows: plain text whose lines may run to megabytes.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMimeData;
class QPaintDevice;
class QPrinter;
class QResizeEvent;
class TSourceShadow;

/// Lines longer than this are held in the editor as several blocks: Qt lays a whole block out again at
/// every keystroke, which for a line of megabytes takes minutes. Every line a plain editor answers a key in
/// within 50 ms is held whole: a plain QPlainTextEdit (offscreen, shown at 1200 x 800, the font without
/// shaping) answered a key in the middle of a line of 200,000 characters in 44.0 ms, of 250,000 in 54.3 ms
/// (medians of five runs of five keys with the paint, bench/WindowBench BM_KeyInAPlainEditorLine, on the
/// shared 8-processor AMD EPYC machine under a load average of 10.4 to 10.8).
constexpr int LongLineLength = 200000;

/// \brief The Text Data editor. A line longer than LongLineLength (CutLength()) is held cut into several
/// blocks (pieces); the editor knows the block separators that are cuts by their positions. A cut never parts
/// a grapheme cluster and never leaves an empty piece. The cuts are the editor's own: everything that reads
/// the text (Lines, the selection as copied or dragged, Find, printing) joins the pieces again.
///
/// While a line is held cut, no key, paste, drop or input method edits the pieces directly: each is played
/// on a hidden, uncut editor holding the text around the caret (as much as the key needs), and what it
/// changed is written into the pieces, which are then cut again where needed. So every key behaves exactly
/// as on the uncut text (words, grapheme clusters, selections, the clipboard, the change signals), and the
/// cuts cannot be mistaken for line breaks. Home and End go to the start and end of the line as typed; a word
/// key acts at the caret alone, whatever is selected; a key whose effect reaches past 128K characters (a long
/// word, a binding that deletes to the end of the line) is played on the whole line. An input
/// method sees the line as typed (its text, the caret and anchor in it) and names positions in it; its
/// composition is shown at the caret. A piece that continues a line is marked in the left margin. The
/// editor keeps no undo history of its own: undo belongs to the workbench's history.
class TSourceEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TSourceEditor(QWidget* parent = nullptr);
    ~TSourceEditor() override;

    /// A change of the text as typed: Removed characters from From on (a text position) replaced by Added
    /// ones, which now stand from From on.
    struct TTextChange
    {
        int From = 0;
        int Removed = 0;
        int Added = 0;
    };
    /// Told of every change of the text, whatever made it: a key or key binding, a paste, a drop, a drag of
    /// the selection that ended in another program as a move, an input method, a command, code. The
    /// editor's own cuts are no change. told is false while the editor's signals are blocked (a change made
    /// by code, which nobody is told of). A key, paste, drop or input method event the editor plays itself
    /// is one change, told before its textChanged.
    using TChangeListener = std::function<void(const TTextChange& change, bool told)>;
    void SetChangeListener(TChangeListener listener);
    /// The text as typed from from to to (text positions), lines ended by line feeds as PlainText ends them.
    QString PlainTextBetween(int from, int to) const;

    /// The font of the text, without shaping: monospaced data-language text needs no kerning or ligatures,
    /// and without them laying out a line costs a look-up per character.
    void SetTextFont(const QFont& font);
    /// Replaces the whole text (as setPlainText does, signals and all), its long lines cut as they go in:
    /// a long line is never laid out in one piece.
    void SetText(const QString& text);

    /// The text line by line as typed: the pieces of a cut line joined, every character kept (no-break
    /// spaces stay what they are; a line separator typed with Shift+Enter ends a line).
    QStringList Lines() const;
    /// The lines as typed joined by line feeds (Lines().join(u'\n'), without the copies).
    QString PlainText() const;
    /// The text as an uncut editor holds it (QTextDocument::toRawText: U+2029 between lines).
    QString RawText() const;
    /// The selected text the way QTextCursor::selectedText gives it (U+2029 between lines), without the cuts.
    QString SelectedText() const;
    /// Finds text from the document position from on, as QTextDocument::find does (no-break spaces match
    /// blanks; whole words are not next to letters or digits), in the lines as typed: a match may run over a
    /// cut. The cursor selects the match; null when there is none.
    QTextCursor Find(const QString& text, int from, QTextDocument::FindFlags flags = {}) const;
    /// Prints the text as the editor shows it (its font, its TAB stops), the pieces of each line joined.
    void PrintText(QPrinter* printer) const;
    /// The document PrintText prints, laid out for a device: the pieces joined, the editor's TAB stops,
    /// long lines wrapped.
    std::unique_ptr<QTextDocument> PrintDocument(QPaintDevice* device) const;

    /// The position in the text as typed (lines ended by one character) of a document position.
    int TextPosition(int documentPosition) const;
    /// A cursor at a position in the text as typed.
    QTextCursor CursorAt(int textPosition) const;
    /// Whether the block continues the line of the block before it.
    bool IsContinuation(const QTextBlock& block) const;
    /// True while the editor is cutting its long lines: a change of the document then is none of the text.
    bool Cutting() const { return m_cutting; }
    /// The length beyond which a line is held cut: LongLineLength (the tests of the cuts' seams set a
    /// shorter one, see TSourceEditorTestAccess).
    static int CutLength();

    /// What an input method asks, answered on the line as typed while a line is held cut (as an uncut
    /// editor answers on its block): the positions the input method sends back are taken the same way.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;

    /// Copies the selection, the pieces joined (hides QPlainTextEdit::copy, which would copy a selection
    /// holding no more than a cut as an empty text).
    void copy();
    /// Cuts the selection to the clipboard as Ctrl+X does (hides QPlainTextEdit::cut, which would erase
    /// the selection in the pieces).
    void cut();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    /// Puts in what a paste or drop brings; data of no format at all (an empty X11 clipboard) changes
    /// nothing.
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// Drops data at target (a text position) as a drop on the editor does; move: the drag came from the
    /// editor itself and takes its selection away.
    void DropAt(int target, const QMimeData* data, bool move);

private:
    friend class TCutMargin;
    friend struct TSourceEditorTestAccess;

    /// Sets the cut length of every editor; an editor holding text cut at another length is given its text
    /// again (SetText) before it is edited.
    static void SetCutLength(int length);

    /// The text positions of the caret and of the selection's anchor.
    struct TCaret
    {
        int Anchor = 0;
        int Position = 0;
    };
    /// What an operation played on the shadow editor did to the text around the caret.
    struct TPlayed
    {
        bool Changed = false;
        int From = 0; ///< text positions replaced, as the text was before
        int To = 0;
        QString Text; ///< raw text put in their place
        TCaret Caret;
        int TextChanges = 0; ///< how often the shadow editor said its text changed
    };

    /// Plays an operation on the shadow editor holding the text around the caret and the positions
    /// extra (each grown window until the operation's effect lies inside it) and writes what it changed.
    /// start, when given, stands for the caret the operation starts from.
    template <typename Operation>
    void PlayOnShadow(Operation operation, std::vector<int> extra = {}, std::optional<TCaret> start = {});
    /// Writes a change worked out on the shadow: the text, the caret, the change signals.
    void Apply(const TPlayed& played);
    /// The changes made between BeginChange and the matching EndChange are told as one, with the
    /// textChanged signals held back until after it.
    void BeginChange();
    void EndChange();
    void TellChange(const TTextChange& change);
    /// Puts text in as SetText does; the text held before was oldLength characters long.
    void PutText(const QString& text, int oldLength);
    /// Replaces the text from from to to (text positions) by raw text, keeping the cuts outside it; a long
    /// line of the text goes in cut, and what it changed is cut again as needed.
    void Replace(int from, int to, const QString& text);
    /// Puts a long plain text in as a paste does, in place of the selection, cut as it goes in.
    void InsertLongText(const QString& text);
    /// Cuts the long blocks in the document range from..to and mends the cuts the change may have spoilt
    /// (a cut that parts a grapheme cluster or leaves an empty piece goes): those at its edges and inside
    /// it, and those in the run of characters after it that lean on the ones before them.
    void Recut(int from, int to);
    /// The nearest text position at or before at (at or after it) whose character leans on none before it
    /// (see Leans), judged on the text as typed; the start (the end) of the text when there is none.
    int LeanFreeBefore(int at) const;
    int LeanFreeAfter(int at) const;
    /// Cuts the lines that grew too long in the part of the document changed since the last cut, by a
    /// change the editor did not make itself.
    void CutChangedLines();
    /// Wraps at the editor's edge while a line is held cut, and shows the margin that marks the pieces.
    void UpdateWrap();
    /// Marks the pieces that continue a line in the margin.
    void PaintMargin(QWidget* margin, const QRect& rect);
    /// TAB stops eight blanks apart, so that a TAB always shows as a gap of a blank or more.
    void UpdateTabStops();

    /// The text with the pieces joined and lineEnd between the lines.
    QString Joined(QChar lineEnd) const;
    TCaret Caret() const;
    void SetCaret(const TCaret& caret);
    /// The document position of a text position; at a cut, the start of the next piece when afterCut.
    int DocumentPosition(int textPosition, bool afterCut) const;
    /// The text as typed from from to to (text positions), raw.
    QString TextBetween(int from, int to) const;
    int TextLength() const;
    /// The start and end, as text positions, of the line as typed holding the text position.
    int LineStart(int textPosition) const;
    int LineEnd(int textPosition) const;
    /// The start and end, as text positions, of the paragraph holding the text position: the block of an
    /// uncut editor (a line separator typed with Shift+Enter does not end it).
    int ParagraphStart(int textPosition) const;
    int ParagraphEnd(int textPosition) const;

    /// Commits an input method's text in place of a replacement reaching far from the caret, as a plain
    /// editor does.
    void CommitFar(const QInputMethodEvent* event);
    /// The composition an input method shows in the paragraph of the caret; empty when there is none.
    QString ShownPreedit() const;
    /// Takes the composition shown off the piece that shows it.
    void ClearPreedit();

    /// The document positions of the cuts from from up to before to.
    std::vector<int> CutsBetween(int from, int to) const;

    /// The document positions of the block separators that are cuts, ascending.
    std::vector<int> m_cuts;
    std::unique_ptr<TSourceShadow> m_shadow;
    /// A cursor in the piece that shows an input method's composition; null when none is shown.
    QTextCursor m_preedit;
    QWidget* m_margin = nullptr;
    bool m_cutting = false;
    bool m_writing = false;
    bool m_cutQueued = false;
    int m_changedFrom = -1;
    int m_changedTo = -1;
    /// Set while the editor tells a change of its own: the document's report of it is not told again.
    bool m_replacing = false;
    TChangeListener m_listener;
    int m_changeDepth = 0;
    /// The changes made since BeginChange as one: from From to NewEnd in the text now, Delta characters
    /// longer than before.
    struct TPendingChange
    {
        int From = 0;
        int NewEnd = 0;
        int Delta = 0;
    };
    std::optional<TPendingChange> m_pendingChange;
    int m_heldTextChanges = 0;
};

/// Whether a cut may be put at position at of text: a grapheme cluster boundary (QTextBoundaryFinder),
/// judged on the characters around it.
bool IsClusterBoundary(QStringView text, qsizetype at);
