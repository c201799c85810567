// SPDX-License-Identifier: MIT
// What the display windows of both programs are built on: the title strip, the tabs and their page table.
#pragma once

#include "core/uResult.h"
#include "core/uSharedText.h"
#include "core/uTabKind.h"
#include "core/ui/uSourceEditor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QIcon;
class QLabel;
class QMenu;
class QPrinter;
class QTimer;
class QVBoxLayout;
class TElidedLabel;
class TFindDialog;
class TPageControl;
class TStringAlignGrid;
class TStringMatrix;
class TSubjects;
class TTextFind;

/// One tab of a display window: its fixed kind, its sheet, its grid (null on a tab without one) and the
/// label of its heading strip (null on a tab without one).
struct TDisplayPage
{
    TTabKind Kind = TTabKind::Source;
    QWidget* Sheet = nullptr;
    TStringAlignGrid* Grid = nullptr;
    QLabel* Info = nullptr;
};

/// \brief The base of both display windows: the title strip with the study's title above the tabs (tab bar
/// at the bottom), the table of pages by kind, the current kind and the change-of-tab protocol. Source is the
/// Text Data page in both programs, ItemAttr and RespAttr the item and respondent attribute tables; each
/// program adds its pages, what its title strip shows beside the title and the hooks of the protocol.
class TDisplayWinBase : public QWidget
{
    Q_OBJECT
public:
    /// Shows a tab after the visible ones and makes it current, or hides it; without the change-of-tab
    /// protocol.
    void ShowTab(TTabKind kind, bool visible);
    /// Shows a hidden tab after the visible ones without making it current (a shown tab stays where it is);
    /// without the change-of-tab protocol.
    void AppendTab(TTabKind kind);
    /// Only the Text Data tab is shown: no study is on show beside the text.
    bool TextDataAlone() const;
    /// Back to the Text Data tab alone, without the change-of-tab protocol.
    void HideResultTabs();
    /// The user's close button and the popup's "Close this tab": the checks of leaving the tab, then the
    /// current tab is hidden. Text Data is never hidden.
    void HideCurrentTab();
    /// Gives the text of an open cell editor of any tab to its cell, as Enter would; false when none was
    /// open. A change of tab, closing a tab, handing an edit over and the popup's commands call it first.
    bool CommitCellEditor();
    /// Hands a pending edit of the current tab to the manager; true when nothing was pending or it was
    /// taken over (the edit is no longer pending), false when it stays pending.
    bool ApplyEdits();
    /// DataChanged := value; a true value clears DataProcessed.
    virtual void SetDataChanged(bool value);

    /// The kind of a page; Source for a page outside the table.
    TTabKind KindOfTab(const QWidget* sheet) const;
    /// The index in Tabs() of the tab of a kind; kinds without a tab give the Text Data's.
    int TabIndex(TTabKind kind) const;
    /// The text beside the heading of a kind's page; a page without a heading strip has none and ignores
    /// what it is given.
    QString TabInfo(TTabKind kind) const;
    void SetTabInfo(TTabKind kind, const QString& text);
    void ClearTabInfo(TTabKind kind);
    /// The info of the attribute table of ItemAttr or RespAttr: how many subjects it holds and how many of
    /// them are enabled.
    void ShowSubjectTotals(TTabKind kind, const TSubjects& subjects);
    /// Shows the table data of subjects in the grid of ItemAttr or RespAttr, its columns headed by
    /// columnNames and "enabled"; each program lays its grid out in its own way.
    virtual void FillAttributeMatrix(TTabKind kind, const TStringMatrix& data, const TSubjects& subjects,
                                     QStringList columnNames) = 0;
    /// Reads the attribute grid of ItemAttr or RespAttr back into subjects; false (with its message) when the
    /// grid is empty or has a blank cell, and for another kind.
    virtual bool ReadAttributeGrid(TTabKind kind, TSubjects& subjects) = 0;
    /// The attribute grid of ItemAttr or RespAttr shows subjects as they are: a table typed into and brought
    /// back as it was has nothing to take over.
    virtual bool AttributeGridShows(TTabKind kind, const TSubjects& subjects) const = 0;
    /// Captions of the visible tabs, left to right.
    QStringList VisibleTabCaptions() const;
    /// Empties the grid of a kind's page, when it has one.
    void ClearTabGrid(TTabKind kind);
    TTabKind CurrentTabKind() const { return m_currentTabKind; }

    /// Whether the "Tab data need update!" signal is blinking.
    bool NeedUpdateBlinking() const;
    /// One tick of the blinker (its timer calls it every second): the signal shows or hides.
    void TimerNeedUpdateTimer();

    /// The title strip's text: shown as far as it fits (the whole text as tool tip); a long title never
    /// widens the window.
    void SetSourceTitle(const QString& text);
    QString SourceTitle() const;

    /// Whether the Text Data editor has the keyboard focus (cut and paste there change the study's text).
    bool SourceHasFocus() const;
    /// The Text Data as typed, line by line: what is saved, printed and read back. No-break spaces stay what
    /// they are (toPlainText() would make blanks of them and change the spelling of items and IDs).
    QStringList SourceLines() const;
    /// The same lines joined by line feeds, in one copy (an undo snapshot of a pending 10 MB line).
    QString SourceText() const;
    /// SourceText for an undo snapshot: read a piece of the editor at a time and sharing with earlier
    /// what is the same, so that a long text is neither copied whole nor held twice.
    TSharedText CaptureSourceText(const TSharedText& earlier) const;
    virtual bool IsSourceEmpty() const = 0;
    /// Writes the Text Data lines to fileName, each ended by CR LF (the whole file replaced at once); a
    /// failure for an empty name or editor, or when writing fails (with the system's reason).
    TStatus SaveOrPrintSource(const QString& fileName);
    /// The Text Data written to tempFile to be read back as a study: false with the warning "Empty tab. ..."
    /// when the editor holds no text, or with the temporary file's save error when it cannot be written.
    bool SaveSourceForReading(const QString& tempFile);
    /// The title of a kind's tab in saved and printed files ("Item Attribute Matrix", ...); the kinds are
    /// shared, and so are their titles.
    static QString KindTitle(TTabKind kind);

    /// The first change of a run of typing in the Text Data records an undo snapshot, whatever makes it (a
    /// key, Enter, Tab, a cut, a paste, a drop, an input method's commit); later ones of the same run take
    /// none.
    void BeforeSourceEdit();
    /// The Edit commands on the current tab: copy the text or grid selection, paste into the Text Data (while
    /// it has the focus) or into a grid, select all text or every data cell.
    void CopySelection();
    void PasteIntoTab();
    void SelectAllInTab();
    /// Opens the modeless find dialog on the Text Data, starting with the selected text.
    void Find();
    /// Replaces the Text Data with text, caret at the start: no edit of the user's (textChanged stays quiet,
    /// SourceTextChanged is emitted).
    virtual void SetSourceText(const QString& text);
    /// Puts the Text Data's caret at its start, scrolled into view.
    void SourceCaretToStart();
    /// Prints the Text Data as its editor shows it, as the print job docName.
    void PrintSource(QPrinter* printer, const QString& docName);

signals:
    /// Any change of the Text Data's text, quiet or not (the editor's cuts of its long lines are none).
    void SourceTextChanged();

protected:
    /// The Text Data editor, holding the text last set.
    virtual TSourceEditor* Source() const = 0;
    TDisplayWinBase(const QString& objectName, QWidget* parent);

    /// The grid of a kind's page, null for a page without one.
    TStringAlignGrid* Grid(TTabKind kind) const;
    TPageControl* Tabs() const { return pcTabs; }
    /// The popup menu of the editor and the grids ("GridPopupMenu").
    QMenu* PopupMenu() const { return m_popup; }
    /// The modeless find dialog, null before the first Find.
    TFindDialog* FindDialog() const;

    /// The page of a kind; kinds without a tab give the Text Data page.
    QWidget* TabOfKind(TTabKind kind) const;
    QLabel* InfoLabel(TTabKind kind) const;
    const TDisplayPage* PageOfKind(TTabKind kind) const;
    const TDisplayPage* PageOfSheet(const QWidget* sheet) const;
    /// A new page of the kind, without a tab yet: its sheet with a vertical layout and, unless heading is
    /// empty, the heading strip (the icon when not null, the bold heading and the info label named infoName).
    TDisplayPage NewPage(TTabKind kind, const QString& heading, const QIcon* icon, const QString& infoName);
    /// Adds the page's tab with its caption and hint, and the page to the table.
    void AddTab(const TDisplayPage& page, const QString& caption, const QString& hint);
    /// The title strip's layout: the title stretches at its left, a program adds its widgets after it.
    QHBoxLayout* TitleLayout() const { return m_titleLayout; }
    /// Adds the out-of-date signal to the title strip: an icon and "Tab data need update!" in bold red,
    /// hidden, its place kept. A tab whose results belong to data that have changed since makes it blink.
    void AddNeedUpdateSignal();
    /// value true: the signal blinks once a second (a call while it blinks changes nothing); false: it stops
    /// and hides.
    void SetNeedUpdateBlinking(bool value);
    /// The signal's panel (pnNeedUpdate), null before AddNeedUpdateSignal.
    QWidget* NeedUpdatePanel() const { return pnNeedUpdate; }
    /// The popup's items, each named as the program names it; the visibility of an item or separator by name.
    void AddPopupItem(const char* name, const QString& caption, std::function<void()> handler);
    void AddPopupSeparator(const char* name);
    void SetPopupItemVisible(const QString& name, bool visible);
    /// Announces the editor's changes of text as SourceTextChanged; called once its editor is made.
    void WatchSource(TSourceEditor* editor);
    /// The Text Data's editor, watched and laid out on its page: the font given, no wrapping, Tab typed into
    /// the text, and no undo of its own.
    TSourceEditor* AddSourceEditor(const TDisplayPage& page, const QFont& font);

    /// Where the programs' change of tab differs. The pile-sort window hands the pending edit over before the
    /// tab bar moves, so a refused edit keeps the user on its tab, and entering a result tab of unprocessed
    /// data processes them. The free-list window hands it over after the bar has moved: a refused edit leaves
    /// the new page shown with the current kind still the edited one; its reports only signal that they are
    /// out of date.
    enum class TEditHandOver
    {
        BeforeTheBarMoves,
        AfterTheBarMoved
    };
    struct TTabChangeRules
    {
        TEditHandOver HandOver = TEditHandOver::BeforeTheBarMoves;
        /// Entering a tab while the data are not processed posts ProcessEnteredTab.
        bool ProcessAfterChange = false;
    };
    /// Puts the tab bar under the change-of-tab protocol (called once by each window's constructor).
    void BindTabChange(TTabChangeRules rules);
    /// The blank-cell check of a grid being left or read back, its message naming the attribute table.
    static bool ValidateGridTab(TStringAlignGrid* grid, TTabKind kind);
    /// Reads the attribute grid of ItemAttr or RespAttr back into subjects from column firstCol on; false
    /// (with its message) when the grid is empty or has a blank cell, and for another kind.
    bool ReadAttributeTable(TTabKind kind, int firstCol, TSubjects& subjects) const;
    /// The attribute grid of ItemAttr or RespAttr read back from column firstCol on gives subjects as they
    /// are (names, cells and flags; an empty grid an empty table), without a message.
    bool AttributeTableShows(TTabKind kind, int firstCol, const TSubjects& subjects) const;

    /// Asks the manager for an undo snapshot (taken when a flag asks for one), for the editing commands.
    virtual void RequestSnapshot() = 0;
    /// What a program adds after the totals of an attribute table (ShowSubjectTotals); nothing by default.
    virtual QString SubjectTotalsNote(TTabKind /*kind*/) const { return QString(); }

    // The hooks of the change of tab, in the order the protocol calls them.
    /// Whether the grid of a tab of the kind must have no blank cell to be left.
    virtual bool ChecksGridOnLeaving(TTabKind kind) const = 0;
    /// Hands the pending edit of the tab of the kind to the manager; true when taken over.
    virtual bool HandOverEdits(TTabKind kind) = 0;
    /// The page of the kind is on screen, made current by the user or by code.
    virtual void PageShown(TTabKind /*kind*/) {}
    /// The tab of the kind has become the current one.
    virtual void TabEntered(TTabKind kind) = 0;
    /// The visible tabs or the current one changed; a window without a close button has nothing to do.
    virtual void UpdateCloseButton() {}
    /// The user's change to the tab of the kind has been drawn (and the data processed for it where they
    /// were not): run as a command of its own, posted like ProcessEnteredTab; nothing by default.
    virtual void TabSettled(TTabKind /*kind*/) {}
    /// Processes the data for the current tab of the kind: posted after a change of tab while the data are
    /// not processed, and run as a command of its own.
    virtual void ProcessEnteredTab(TTabKind /*kind*/) {}

    TElidedLabel* lbSrcTitle = nullptr;
    TPageControl* pcTabs = nullptr;
    QList<TDisplayPage> m_pages;
    TTabKind m_currentTabKind = TTabKind::Source;
    bool m_changingFromCode = false;

private:
    /// The tests reach the tabs, grids, popup and find dialog through it
    /// (tests/common/DisplayWinBaseTestAccess.h).
    friend struct TDisplayWinBaseTestAccess;

    bool pcTabsChanging();
    void pcTabsChange(int index);
    void AfterTabChange();

    QHBoxLayout* m_titleLayout = nullptr;
    QWidget* pnNeedUpdate = nullptr;
    QTimer* TimerNeedUpdate = nullptr;
    QMenu* m_popup = nullptr;
    TTextFind* m_textFind = nullptr;
    TTabChangeRules m_tabChange;
};

/// The title colour of the display windows: RGB 0x00 0x7B 0xDE, a strong blue.
QColor DisplayTitleColour();
