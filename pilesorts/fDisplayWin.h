// SPDX-License-Identifier: MIT
// The tabbed display window of the pile-sort workbench: Text Data, attribute tables, result matrices, maps.
#pragma once

#include "core/uResult.h"
#include "core/ui/uDisplayWinBase.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QKeyEvent;
class QMenu;
class QPrinter;
class QTextEdit;
class QToolButton;
class IGraphTabHost;
class TfrmGraphTab;
class TStringAlignGrid;
class TStringMatrix;
class TSubjects;
class tsmat;

/// \brief What the display window asks of the workbench behind it (the manager).
class IDisplayClient
{
public:
    virtual ~IDisplayClient() = default;
    /// Takes an undo snapshot when a flag asks for one.
    virtual void TakeSnapshot() = 0;
    /// Hand an edited tab back; false after the user was told why it was not taken over.
    virtual bool ReparseSourceText() = 0;
    virtual bool ApplyAttributeEdits(TTabKind kind) = 0;
    virtual bool ApplyMapEdits(TTabKind kind) = 0;
    /// Recomputes every result.
    virtual void ProcessData() = 0;
    /// The Text Data came into sight: it is to show what File/Save As would write.
    virtual void TextDataShown() {}
    /// The items (true) or respondents (false) of the current data, or null.
    virtual const TSubjects* Subjects(bool items) const = 0;
};

/// \brief The one tabbed window in which the user sees and edits the data and every result. It owns the
/// editing rules: which tab may be edited and when an edit is pending. In the change of tab its base runs,
/// the grid being left (any grid) is checked for blank cells and a pending edit handed to the manager before
/// the tab bar moves, either of which can refuse the change; a result tab entered while the data are not
/// processed has them processed once the change has been drawn.
class TfrmDisplayWin : public TDisplayWinBase
{
    Q_OBJECT
public:
    explicit TfrmDisplayWin(QWidget* parent = nullptr);

    void SetClient(IDisplayClient* client) { m_client = client; }

    /// Lays out a page that is not current, so that what is drawn on it has the page's size: a page never
    /// shown still has the size its widgets were created with.
    void LayOutPage(TTabKind kind);
    /// Makes both map tabs visible without making either current, Items MDS right before Resp. MDS: a map
    /// that comes back takes its place beside the one that stayed, and one alone comes after the visible
    /// tabs.
    void RevealMapTabs();
    /// Whether the tab of the kind is visible.
    bool TabShown(TTabKind kind) const;
    /// Empties every grid and the competence text, hides every tab but Text Data and ends a pending edit.
    void ClearAll();
    bool IsSourceEmpty() const override;

    /// The fills show a matrix or table in the grid of a kind's tab; a kind without a grid stays as it is.
    void FillSquareMatrix(TTabKind kind, const tsmat& matrix, const TSubjects& subjects);
    void FillAttributeMatrix(TTabKind kind, const TStringMatrix& data, const TSubjects& subjects,
                             QStringList columnNames) override;
    void FillRectMatrix(TTabKind kind, const tsmat& matrix, const TSubjects& subjects,
                        const QStringList& columnNames);
    /// A rectangular matrix whose rows belong to the subjects named by rowLabels, each enabled or not (a
    /// coordinate matrix has rows for the enabled subjects only).
    void FillRectMatrix(TTabKind kind, const tsmat& matrix, const QStringList& rowLabels,
                        const std::vector<bool>& rowEnabled, const QStringList& columnNames);

    /// Writes the grid of the kind's tab as shown, after the header of the format: 1 the own ".olm" format
    /// (values above 2 too), 2 the DL full-matrix format, 0 or below no header. Without toFile it prints
    /// on printer (job "OLM Matrix Data"). The grid goes through the clipboard on the way, which is left
    /// holding it (as after a copy of the whole grid).
    TStatus SaveOrPrintMatrix(TTabKind kind, bool toFile, const QString& fileName, int format,
                              QPrinter* printer = nullptr);
    /// The attribute grids' commands: a new column or row named by the user, deleting the selected columns
    /// (never the "enabled" one).
    void AddColumn();
    void AddRow();
    void DeleteColumn();
    /// The popup menu of the editor and the grids, its items shown as the current tab allows.
    void UpdatePopupMenu();
    /// The current grid (attribute and result tabs) to the spreadsheet program, headers included; the
    /// selection is kept. False with an information box on a tab without a grid or a grid too wide.
    bool ExportToExcel();
    /// The matrix text SaveOrPrintMatrix writes, or nothing for a tab without a filled grid.
    std::optional<QStringList> MatrixText(TTabKind kind, int format);
    /// The bytes of the file of MatrixText (its lines in UTF-8, each ended by CR LF), made without the lines.
    std::optional<QByteArray> MatrixFileBytes(TTabKind kind, int format);

    /// Reads the attribute grid of ItemAttr or RespAttr back into subjects; false (with its message) when the
    /// grid is empty or has a blank cell.
    bool ReadAttributeGrid(TTabKind kind, TSubjects& subjects) override;
    bool AttributeGridShows(TTabKind kind, const TSubjects& subjects) const override;
    /// Every cell of the grid of kind, row by row, as an undo snapshot keeps an edit not yet read back; empty
    /// for a kind without a grid.
    QList<QStringList> PendingGrid(TTabKind kind) const;
    /// Puts such cells back into the grid of kind at once (its counts taken from them) and marks the data
    /// changed; nothing for a kind without a grid.
    void RestorePendingGrid(TTabKind kind, const QList<QStringList>& cells);
    /// The two map tabs ("Items MDS" and "Resp. MDS"), owned by the window.
    TfrmGraphTab* ItemsMap() const { return m_itemsMap; }
    TfrmGraphTab* RespondentsMap() const { return m_respondentsMap; }
    /// The map tab of ItemMDS or RespMDS, else null.
    TfrmGraphTab* MapTab(TTabKind kind) const;
    /// Both map tabs reach the workbench through host (borrowed).
    void SetMapHost(IGraphTabHost* host);
    /// Scales the matrix and shows it on the items or respondents map.
    void DrawItemMap(const tsmat& matrix, TSubjects& subjects, bool similarities);
    void DrawRespondentMap(const tsmat& matrix, TSubjects& subjects, bool similarities);
    /// The enabled flags of the map of ItemMDS or RespMDS go to the subjects' rows by ID; rows the map does
    /// not know keep theirs. False for another kind.
    bool ReadMapEdits(TTabKind kind, TSubjects& subjects);
    /// Empties the undo model of both maps.
    void ClearMaps();
    /// The map of ItemMDS or RespMDS as a picture file (the extension picks BMP, JPEG or EMF; pixelFormat 1,
    /// 4, 8 or 24 bits per pixel) or printed, with the source title, the map's title and its info line. False
    /// for another kind, an empty name when saving, or when writing (with the system's reason) or printing
    /// fails. Printing goes to the queue
    /// and copy count of printer (the one the user chose), else to the default queue; preparePrinter, when
    /// given, sees each copy's printer before its job.
    TStatus SaveOrPrintMap(TTabKind kind, bool toFile, const QString& fileName, int pixelFormat,
                           const QPrinter* printer = nullptr,
                           const std::function<void(QPrinter&, int)>& preparePrinter = {});
    /// Marks the results of a kind's tab (the competence and ultrametric tabs) as computed from data that
    /// have changed since, or as current: while its tab is current, an out-of-date result makes "Tab data
    /// need update!" blink in the title strip.
    void SetResultOutOfDate(TTabKind kind, bool outOfDate);
    bool ResultOutOfDate(TTabKind kind) const;
    /// The system columns of the attribute table of ItemAttr or RespAttr whose values were computed from
    /// other data: the heading strip names them after the totals ("Out of date:  _competence").
    void SetStaleColumns(TTabKind kind, const QStringList& names);
    QStringList StaleColumns(TTabKind kind) const;
    /// The consensus verdict beside the competence grid: replaced, emptied and read as a whole.
    void SetCompetenceText(const QString& text);
    void ClearCompetenceText();
    QString CompetenceText() const;
    bool CloseButtonVisible() const;

    /// The text of a number in a grid: "%6.3f", or "na" for the missing mark (1e37 or more).
    static QString NumberText(double value);
    /// DataChanged := value; a true value (an edit begins) also announces EditPending.
    void SetDataChanged(bool value) override;

signals:
    /// An edit of the Text Data, a grid or a map is pending: the results no longer stand for what is shown.
    void EditPending();

protected:
    TSourceEditor* Source() const override { return reSource; }
    /// The wheel over a grid without a selection is swallowed: the grid does not scroll.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool ChecksGridOnLeaving(TTabKind kind) const override;
    bool HandOverEdits(TTabKind kind) override;
    void PageShown(TTabKind kind) override;
    void TabEntered(TTabKind kind) override;
    void UpdateCloseButton() override;
    QString SubjectTotalsNote(TTabKind kind) const override;
    /// The names of out-of-date columns as the heading strip lists them: a run of three or more level
    /// partitions by its first and last name ("_partition1 ... _partition19").
    static QString OutOfDateList(const QStringList& names);
    void ProcessEnteredTab(TTabKind kind) override;
    void TabSettled(TTabKind kind) override;
    void RequestSnapshot() override;

private:
    QWidget* AddPage(TTabKind kind, const QString& caption, const QString& hint, const QString& heading);
    void UpdateTotals(TTabKind kind);
    void SetupGrid(TStringAlignGrid* grid, int rows, int cols, const QString& fontName);
    void AutoSizeColumns(TStringAlignGrid* grid);
    void MapChanged();
    void MapDataChanged();
    /// The out-of-date signal follows the tab shown.
    void UpdateNeedUpdate(TTabKind shown);
    /// The grid of the current tab when it is an attribute or result tab, else null.
    TStringAlignGrid* CurrentGrid() const;
    TStringAlignGrid* CurrentAttributeGrid() const;
    /// The grid of a kind when it holds more than one cell, else null.
    TStringAlignGrid* FilledGrid(TTabKind kind) const;
    /// The lines before the grid's cells in a matrix file of the format (see SaveOrPrintMatrix).
    QStringList MatrixHeadLines(TTabKind kind, int format, const TStringAlignGrid* grid) const;
    void BuildPopupMenu();
    void ShowPopupMenu(const QPoint& globalPos);
    bool AttributeGridKeyPress(TStringAlignGrid* grid, QKeyEvent* event);

    IDisplayClient* m_client = nullptr;
    QToolButton* btnHide = nullptr;
    TSourceEditor* reSource = nullptr;
    QTextEdit* reCompetenceInfo = nullptr;
    TfrmGraphTab* m_itemsMap = nullptr;
    TfrmGraphTab* m_respondentsMap = nullptr;
    /// The kinds whose tabs hold results of data that have changed since.
    QList<TTabKind> m_outOfDate;
    std::map<TTabKind, QStringList> m_staleColumns;
};
