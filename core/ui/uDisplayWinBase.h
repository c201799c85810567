// SPDX-License-Identifier: MIT
// What the display windows of both programs are built on: the title strip, the tabs and their page table.
#pragma once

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
class QVBoxLayout;
class TElidedLabel;
class TPageControl;
class TStringAlignGrid;

/// One tab of a display window: its fixed kind, its sheet, its grid (null on a tab without one) and the
/// label of its heading strip (null on a tab without one).
struct TDisplayPage
{
    int Kind = 0;
    QWidget* Sheet = nullptr;
    TStringAlignGrid* Grid = nullptr;
    QLabel* Info = nullptr;
};

/// \brief The base of both display windows: the title strip with the study's title above the tabs (tab bar
/// at the bottom), the table of pages by kind, and the current kind. Kind 0 is the Text Data page in both
/// programs; each program adds its pages and what its title strip shows beside the title.
class TDisplayWinBase : public QWidget
{
    Q_OBJECT
public:
    /// The page of a kind; kinds without a tab give the Text Data page.
    QWidget* TabOfKind(int kind) const;
    /// The kind of a page; 0 for a page outside the table.
    int KindOfTab(const QWidget* sheet) const;
    TStringAlignGrid* Grid(int kind) const;
    QLabel* InfoLabel(int kind) const;
    /// Captions of the visible tabs, left to right.
    QStringList VisibleTabCaptions() const;
    /// Empties the grid of a page, when it has one.
    void ClearTabGrid(QWidget* sheet);
    int CurrentTabKind() const { return m_currentTabKind; }
    TPageControl* Tabs() const { return pcTabs; }
    /// The popup menu of the editor and the grids ("GridPopupMenu").
    QMenu* PopupMenu() const { return m_popup; }

    /// The title strip's text: shown as far as it fits (the whole text as tool tip); a long title never
    /// widens the window.
    void SetSourceTitle(const QString& text);
    QString SourceTitle() const;

    /// The Text Data editor, holding the text last set.
    virtual TSourceEditor* Source() const = 0;
    /// The Text Data as typed, line by line: what is saved, printed and read back. No-break spaces stay what
    /// they are (toPlainText() would make blanks of them and change the spelling of items and IDs).
    QStringList SourceLines() const;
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
    TDisplayWinBase(const QString& objectName, QWidget* parent);

    const TDisplayPage* PageOfKind(int kind) const;
    const TDisplayPage* PageOfSheet(const QWidget* sheet) const;
    /// A new page of the kind, without a tab yet: its sheet with a vertical layout and, unless heading is
    /// empty, the heading strip (the icon when not null, the bold heading and the info label named infoName).
    TDisplayPage NewPage(int kind, const QString& heading, const QIcon* icon, const QString& infoName);
    /// Adds the page's tab with its caption and hint, and the page to the table.
    void AddTab(const TDisplayPage& page, const QString& caption, const QString& hint);
    /// The title strip's layout: the title stretches at its left, a program adds its widgets after it.
    QHBoxLayout* TitleLayout() const { return m_titleLayout; }
    /// The popup's items, each named as the program names it; the visibility of an item or separator by name.
    void AddPopupItem(const char* name, const QString& caption, std::function<void()> handler);
    void AddPopupSeparator(const char* name);
    void SetPopupItemVisible(const QString& name, bool visible);
    /// Announces the editor's changes of text as SourceTextChanged; called once its editor is made.
    void WatchSource(TSourceEditor* editor);

    TElidedLabel* lbSrcTitle = nullptr;
    TPageControl* pcTabs = nullptr;
    QList<TDisplayPage> m_pages;
    int m_currentTabKind = 0;
    bool m_changingFromCode = false;

private:
    QHBoxLayout* m_titleLayout = nullptr;
    QMenu* m_popup = nullptr;
};

/// The title colour of the display windows ($DE7B00 in the desktop's blue-green-red order).
QColor DisplayTitleColour();
