// SPDX-License-Identifier: MIT
// The tabbed display window of the free-list workbench: Text Data, attribute tables and frequency reports.
#pragma once

#include "core/uResult.h"
#include "core/ui/uDisplayWinBase.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QFont;
class QLabel;
class QMenu;
class QPrinter;
class QSplitter;
class QTimer;
class TFreelistsObject;
class TPageControl;
class TStringAlignGrid;
class TStringMatrix;
class TSubjects;
class TfrmTools;

/// \brief What the free-list display window asks of the manager behind it.
class IFreelistsDisplayClient
{
public:
    virtual ~IFreelistsDisplayClient() = default;
    virtual void TakeSnapshot() = 0;
    /// Hand an edited tab back; false after the user was told why it was not taken over.
    virtual bool ReparseSourceText() = 0;
    virtual bool ApplyAttributeEdits(TTabKind kind) = 0;
    /// After a tab's edit was taken over: refill the trees and dialogs that show that table.
    virtual void RefillAfterApply(TTabKind kind) = 0;
    /// The items (true) or respondents (false) of the current data.
    virtual TSubjects* Subjects(bool items) = 0;
};

/// \brief The one tabbed window of the free-list workbench. Tabs have fixed kinds: 0 "Text Data",
/// 1 "I - Attr.Matrix", 2 "R - Attr.Matrix", 3 "I - Frequencies", 4 "R - Frequencies". It owns the editing
/// rules, its side of the change of tab its base runs (blank-cell check of an attribute table before the
/// tab bar moves, hand-over of the pending edit after), the presentation and sorting of the reports and the
/// blinking "Tab data need update!" signal.
class TfrmDisplayWin_F : public TDisplayWinBase
{
    Q_OBJECT
public:
    explicit TfrmDisplayWin_F(QWidget* parent = nullptr);

    void SetClient(IFreelistsDisplayClient* client) { m_client = client; }

    /// Makes the kind's tab current (without the change-of-tab protocol).
    void ActivateTab(TTabKind kind);
    void ClearAll();
    bool IsSourceEmpty() const override;
    /// Replaces the Text Data with text (no edit of the user's: the change event stays quiet), caret at the
    /// start, scrolled to the top. A study of half a million lines takes the editor seconds to take in, so
    /// the editor takes the text when it is first drawn or used (Source() hands it over first), and writing
    /// the text it already holds replaces nothing.
    void SetSourceText(const QString& text) override;

    void FillAttributeMatrix(TTabKind kind, const TStringMatrix& data, const TSubjects& subjects,
                             QStringList columnNames) override;
    /// The item report; sorted by column 1, highest first, unless it has categories.
    void FillItemReport(const TFreelistsObject& data, bool hasCategories);
    /// The respondent report, sorted by column 3, highest first.
    void FillRespondentReport(const TFreelistsObject& data);
    /// Rewrites the "enabled" column, the text colours and the count label of an attribute grid from the
    /// table's flags, pairing grid rows with table rows by ID.
    void RefreshEnabledColumn(TTabKind kind, const TSubjects& subjects);
    /// Selects the first data cell of a report's first column and scrolls the report to its top.
    void ShowReportTop(TTabKind kind);

    /// Rebuilds a filtering tree of the tools panel from the subjects' attributes.
    void FillItemsFilter(TSubjects* items);
    void FillRespondentsFilter(TSubjects* respondents);
    /// The same after an edit was taken over, keeping the ticks; true when the filter then set the rows'
    /// enabled flags again (TfrmToolsTree::FillKeepingTicks).
    bool RefillItemsFilter(TSubjects* items);
    bool RefillRespondentsFilter(TSubjects* respondents);
    /// Both trees point at the tables of a study object that replaces the one they were filled from (see
    /// TfrmToolsTree::SetSubjects); a fill that follows rebuilds them where the tables changed.
    void RebindFilters(TSubjects* items, TSubjects* respondents);
    /// Called with true after a change in the items' filtering tree, false in the respondents' one.
    void SetFilterChangedHandler(std::function<void(bool items)> handler);

    /// The out-of-date signal: on a report tab, value true makes "Tab data need update!" blink once a
    /// second; false, or any other tab, stops and hides it.
    void ShowNeedUpdate(bool value);

    bool ReadAttributeGrid(TTabKind kind, TSubjects& subjects) override;
    bool AttributeGridShows(TTabKind kind, const TSubjects& subjects) const override;

    /// Also remembers the kind of the tab the pending edit was made on (ChangedTabKind); an edit that begins
    /// announces EditPending.
    void SetDataChanged(bool value) override;

    /// Writes (toFile) or prints a grid tab: the title, the tab's title, an empty line, then the grid.
    /// A failure for an empty file name, the Text Data tab or an empty grid (one row and one column), or
    /// when writing fails (with the system's reason).
    TStatus SaveOrPrintGrid(TTabKind kind, bool toFile, const QString& fileName, QPrinter* printer = nullptr);
    /// The lines SaveOrPrintGrid writes; empty for a tab without a filled grid.
    QStringList GridText(TTabKind kind);

    void CutSelection();
    bool ExportToExcel();

    /// The popup's sorts on the current grid tab, also within categories.
    void SortCurrentGrid(bool ascending);
    /// Sorts a report column as the fills do: select (col, 1), sort, show column 0 at the top.
    void SortReportColumn(TTabKind kind, int col, bool ascending);
    void AddColumn();
    void DeleteColumn();

    void SetCurrentTabKind(TTabKind kind) { m_currentTabKind = kind; }
    /// Sets the visibility of the popup's items for the current kind (done before it opens).
    void PreparePopup();

signals:
    /// An edit of the Text Data or a grid is pending: the reports no longer stand for what is shown.
    void EditPending();

protected:
    /// The Text Data editor, holding the text last set.
    TSourceEditor* Source() const override;
    bool ChecksGridOnLeaving(TTabKind kind) const override;
    bool HandOverEdits(TTabKind kind) override;
    void PageShown(TTabKind kind) override;
    void TabEntered(TTabKind kind) override;
    void RequestSnapshot() override;

private:
    /// The tests reach the widgets through it (tests/freelists/DisplayWin_FTestAccess.h).
    friend struct TDisplayWin_FTestAccess;

    TfrmTools* Tools() const { return m_tools; }

    void AddPage(TTabKind kind, const QString& caption, const QString& hint, const QString& heading,
                 const QString& infoName);
    void DockTools(TTabKind kind);
    void SetupGrid(TStringAlignGrid* grid, int rows, int cols, const QString& fontName);
    void FormatReportGrid(TStringAlignGrid* grid);
    /// The widest of the texts of a column below its header. Measuring a text costs microseconds and a
    /// large study has tens of thousands of them, most repeated (attribute values) or shown again at the next
    /// run (IDs, report numbers): each text is measured once per font and remembered.
    int WidestText(const TStringAlignGrid* grid, int col, const QFont& font);
    void FillReportGrid(const TSubjects& subjects, TStringAlignGrid* grid, const TStringMatrix& report);
    void SortWithinCategories(TStringAlignGrid* grid, bool ascending);
    void OpenPopup(QWidget* source, const QPoint& at);

    IFreelistsDisplayClient* m_client = nullptr;
    TSourceEditor* reSource = nullptr;
    TfrmTools* m_tools = nullptr;
    /// The panels of the two report tabs the tools panel docks into, by kind.
    QHash<TTabKind, QWidget*> m_toolsBases;
    /// Hands a text SetSourceText kept back to the editor.
    void FlushSourceText() const;

    /// The text SetSourceText was given: kept back (Pending) or in the editor unchanged since (Shown).
    enum class TSourceTextState
    {
        None,
        Pending,
        Shown
    };
    QHash<QString, QHash<QString, int>> m_textWidths; // by font key, then by text
    mutable QString m_sourceText;
    mutable TSourceTextState m_sourceTextState = TSourceTextState::None;
};
