// SPDX-License-Identifier: MIT
#include "core/ui/uDisplayWinBase.h"

#include "core/ui/uElidedLabel.h"

#include "core/uCommonObjects.h"
#include "core/uGlobalVars.h"
#include "core/uStagedFile.h"
#include "core/ui/grUtils.h"
#include "core/ui/uDisplayShared.h"
#include "core/ui/uElidedLabel.h"
#include "core/ui/uGridChecks.h"
#include "core/ui/uGridEditing.h"
#include "core/ui/uGridText.h"
#include "core/ui/uLoadSteps.h"
#include "core/ui/uTextFind.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int CommandWaitMilliseconds = 20; // how often a deferred change of tab looks again

/// Whether a key pressed in the Text Data editor changes its text: typing a character, breaking a line, a
/// Tab, deleting what there is to delete, a cut of a selection or a paste. Moving the caret, selecting,
/// copying, a function key or a key the editor ignores changes nothing, and no undo step may come of it.
bool KeyChangesSourceText(const TSourceEditor* editor, const QKeyEvent* key)
{
    const QTextCursor cursor = editor->textCursor();
    if (key->matches(QKeySequence::Paste)) {
        return true;
    }
    if (key->matches(QKeySequence::Cut)) {
        return cursor.hasSelection();
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    case Qt::Key_Backspace:
        return cursor.hasSelection() || !cursor.atStart();
    case Qt::Key_Delete:
        return cursor.hasSelection() || !cursor.atEnd();
    default:
        break;
    }
    // A character is typed unless Control turns the key into a command (Control with Alt is AltGr).
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    const bool command =
        (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !(modifiers & Qt::AltModifier);
    const QString text = key->text();
    return !command && !text.isEmpty() && text.at(0).isPrint();
}

/// Whether an event on the Text Data editor or its viewport changes the text: a key that does
/// (KeyChangesSourceText), an input method's commit or replacement, or its composition starting over a
/// selection (which removes the selected text), a drop of text, and the middle button's paste of the
/// selection.
bool MayChangeSourceText(const TSourceEditor* editor, const QEvent* event)
{
    if (editor->isReadOnly()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        return KeyChangesSourceText(editor, static_cast<const QKeyEvent*>(event));
    case QEvent::InputMethod: {
        const auto* input = static_cast<const QInputMethodEvent*>(event);
        return !input->commitString().isEmpty() || input->replacementLength() > 0 ||
               (!input->preeditString().isEmpty() && editor->textCursor().hasSelection());
    }
    case QEvent::Drop: {
        const QMimeData* data = static_cast<const QDropEvent*>(event)->mimeData();
        return data && data->hasText();
    }
    case QEvent::MouseButtonRelease:
        return static_cast<const QMouseEvent*>(event)->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection();
    default:
        return false;
    }
}

/// Runs a step before the Text Data editor or its viewport handles an event that may change the text.
class TBeforeSourceEdit : public QObject
{
public:
    TBeforeSourceEdit(TSourceEditor* editor, std::function<void()> step)
        : QObject(editor), m_editor(editor), m_step(std::move(step))
    {
        editor->installEventFilter(this);
        editor->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (MayChangeSourceText(m_editor, event)) {
            m_step();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TSourceEditor* m_editor;
    std::function<void()> m_step;
};

} // namespace

QColor DisplayTitleColour()
{
    return {0x00, 0x7B, 0xDE};
}

TDisplayWinBase::TDisplayWinBase(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);

    auto* titleStrip = new QWidget(this);
    titleStrip->setObjectName(QStringLiteral("pnSrcTitle"));
    titleStrip->setFixedHeight(22);
    lbSrcTitle = new TElidedLabel(titleStrip);
    lbSrcTitle->setObjectName(QStringLiteral("lbSrcTitle"));
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setBold(true);
    lbSrcTitle->setFont(titleFont);
    QPalette titlePalette = lbSrcTitle->palette();
    titlePalette.setColor(QPalette::WindowText, DisplayTitleColour());
    lbSrcTitle->setPalette(titlePalette);
    m_titleLayout = new QHBoxLayout(titleStrip);
    m_titleLayout->setContentsMargins(6, 0, 2, 0);
    m_titleLayout->addWidget(lbSrcTitle, 1);

    pcTabs = new TPageControl(this);
    pcTabs->setObjectName(QStringLiteral("pcTabs"));
    pcTabs->setTabPosition(QTabWidget::South);
    pcTabs->setDocumentMode(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleStrip);
    layout->addWidget(pcTabs, 1);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("GridPopupMenu"));
    m_textFind = new TTextFind([this]() { return Source(); }, this);
}

void TDisplayWinBase::AddNeedUpdateSignal()
{
    pnNeedUpdate = new QWidget(this);
    pnNeedUpdate->setObjectName(QStringLiteral("pnNeedUpdate"));
    auto* needLayout = new QHBoxLayout(pnNeedUpdate);
    needLayout->setContentsMargins(0, 0, 0, 0);
    auto* needIcon = new QLabel(pnNeedUpdate);
    needIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    auto* needText = new QLabel(QStringLiteral("Tab data need update!"), pnNeedUpdate);
    needText->setObjectName(QStringLiteral("lbNeedUpdate"));
    QFont needFont = needText->font();
    needFont.setBold(true);
    needText->setFont(needFont);
    QPalette needPalette = needText->palette();
    needPalette.setColor(QPalette::WindowText, QColor(Qt::red));
    needText->setPalette(needPalette);
    needLayout->addWidget(needIcon);
    needLayout->addWidget(needText);
    QSizePolicy keepPlace = pnNeedUpdate->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    pnNeedUpdate->setSizePolicy(keepPlace);
    pnNeedUpdate->hide();
    m_titleLayout->addWidget(pnNeedUpdate);

    TimerNeedUpdate = new QTimer(this);
    TimerNeedUpdate->setInterval(1000);
    connect(TimerNeedUpdate, &QTimer::timeout, this, [this]() { TimerNeedUpdateTimer(); });
}

void TDisplayWinBase::SetNeedUpdateBlinking(bool value)
{
    if (!pnNeedUpdate || (value && TimerNeedUpdate->isActive())) {
        return;
    }
    pnNeedUpdate->setVisible(value);
    if (value) {
        TimerNeedUpdate->start();
    } else {
        TimerNeedUpdate->stop();
    }
}

bool TDisplayWinBase::NeedUpdateBlinking() const
{
    return TimerNeedUpdate && TimerNeedUpdate->isActive();
}

void TDisplayWinBase::TimerNeedUpdateTimer()
{
    if (pnNeedUpdate) {
        pnNeedUpdate->setVisible(pnNeedUpdate->isHidden());
    }
}

void TDisplayWinBase::AddPopupItem(const char* name, const QString& caption, std::function<void()> handler)
{
    QAction* action = m_popup->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    // A popup item acts on the grid's cells: what was typed into an open editor is in its cell first.
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler)]() {
        CommitCellEditor();
        handler();
    });
}

void TDisplayWinBase::AddPopupSeparator(const char* name)
{
    m_popup->addSeparator()->setObjectName(QString::fromLatin1(name));
}

void TDisplayWinBase::SetPopupItemVisible(const QString& name, bool visible)
{
    for (QAction* action : m_popup->actions()) {
        if (action->objectName() == name) {
            action->setVisible(visible);
        }
    }
}

TDisplayPage TDisplayWinBase::NewPage(TTabKind kind, const QString& heading, const QIcon* icon,
                                      const QString& infoName)
{
    TDisplayPage page;
    page.Kind = kind;
    page.Sheet = new QWidget(pcTabs);
    auto* layout = new QVBoxLayout(page.Sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (heading.isEmpty()) {
        return page;
    }
    auto* strip = new QWidget(page.Sheet);
    strip->setFixedHeight(20);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 0, 8, 0);
    if (icon) {
        auto* iconLabel = new QLabel(strip);
        iconLabel->setPixmap(icon->pixmap(16, 16));
        stripLayout->addWidget(iconLabel);
    }
    auto* headingLabel = new QLabel(heading, strip);
    QFont bold = headingLabel->font();
    bold.setBold(true);
    headingLabel->setFont(bold);
    stripLayout->addWidget(headingLabel);
    stripLayout->addSpacing(40);
    // A heading line of any length (the columns out of date of a table of many partitions) shows what fits
    // and never widens the window; the whole line is its tool tip.
    page.Info = new TElidedLabel(strip);
    if (!infoName.isEmpty()) {
        page.Info->setObjectName(infoName);
    }
    stripLayout->addWidget(page.Info, 1);
    layout->addWidget(strip);
    return page;
}

void TDisplayWinBase::AddTab(const TDisplayPage& page, const QString& caption, const QString& hint)
{
    const int index = pcTabs->addTab(page.Sheet, caption);
    if (!hint.isEmpty()) {
        pcTabs->setTabToolTip(index, hint);
    }
    m_pages.append(page);
}

const TDisplayPage* TDisplayWinBase::PageOfKind(TTabKind kind) const
{
    for (const TDisplayPage& page : m_pages) {
        if (page.Kind == kind) {
            return &page;
        }
    }
    return nullptr;
}

const TDisplayPage* TDisplayWinBase::PageOfSheet(const QWidget* sheet) const
{
    for (const TDisplayPage& page : m_pages) {
        if (page.Sheet == sheet) {
            return &page;
        }
    }
    return nullptr;
}

QWidget* TDisplayWinBase::TabOfKind(TTabKind kind) const
{
    const TDisplayPage* page = PageOfKind(kind);
    return page ? page->Sheet : PageOfKind(TTabKind::Source)->Sheet;
}

TTabKind TDisplayWinBase::KindOfTab(const QWidget* sheet) const
{
    const TDisplayPage* page = PageOfSheet(sheet);
    return page ? page->Kind : TTabKind::Source;
}

TStringAlignGrid* TDisplayWinBase::Grid(TTabKind kind) const
{
    const TDisplayPage* page = PageOfKind(kind);
    return page ? page->Grid : nullptr;
}

QLabel* TDisplayWinBase::InfoLabel(TTabKind kind) const
{
    const TDisplayPage* page = PageOfKind(kind);
    return page ? page->Info : nullptr;
}

int TDisplayWinBase::TabIndex(TTabKind kind) const
{
    return pcTabs->indexOf(TabOfKind(kind));
}

QString TDisplayWinBase::TabInfo(TTabKind kind) const
{
    const QLabel* label = InfoLabel(kind);
    return label ? label->text() : QString();
}

void TDisplayWinBase::SetTabInfo(TTabKind kind, const QString& text)
{
    if (auto* label = static_cast<TElidedLabel*>(InfoLabel(kind))) {
        label->SetFullText(text);
    }
}

void TDisplayWinBase::ShowSubjectTotals(TTabKind kind, const TSubjects& subjects)
{
    const QString text = kind == TTabKind::ItemAttr
                             ? QStringLiteral("Items:  %1     Items enabled:  %2")
                             : QStringLiteral("Respondents:  %1     Respondents enabled:  %2");
    SetTabInfo(kind,
               text.arg(subjects.Data().RowCount()).arg(subjects.EnabledCount()) + SubjectTotalsNote(kind));
}

void TDisplayWinBase::ClearTabInfo(TTabKind kind)
{
    if (auto* label = static_cast<TElidedLabel*>(InfoLabel(kind))) {
        label->SetFullText(QString());
    }
}

QStringList TDisplayWinBase::VisibleTabCaptions() const
{
    QStringList captions;
    for (int index : pcTabs->VisiblePages()) {
        captions << pcTabs->tabText(index);
    }
    return captions;
}

void TDisplayWinBase::ClearTabGrid(TTabKind kind)
{
    if (const TDisplayPage* page = PageOfKind(kind); page && page->Grid) {
        ClearGrid(page->Grid);
    }
}

void TDisplayWinBase::SetSourceTitle(const QString& text)
{
    lbSrcTitle->SetFullText(text);
}

QString TDisplayWinBase::SourceTitle() const
{
    return lbSrcTitle->text();
}

bool TDisplayWinBase::SourceHasFocus() const
{
    return QApplication::focusWidget() == Source();
}

QStringList TDisplayWinBase::SourceLines() const
{
    return Source()->Lines();
}

QString TDisplayWinBase::SourceText() const
{
    return Source()->PlainText();
}

TSharedText TDisplayWinBase::CaptureSourceText(const TSharedText& earlier) const
{
    const TSourceEditor* editor = Source();
    const QTextDocument* document = editor->document();
    // The pieces SourceText joins: each block's text, a line feed after each one that ends a line.
    const auto endsLine = [editor](const QTextBlock& block) {
        return block.next().isValid() && !editor->IsContinuation(block.next());
    };
    qsizetype size = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        size += block.length() - 1 + (endsLine(block) ? 1 : 0);
    }
    return TSharedText::Capture(
        document->blockCount(), size,
        [&](int number) {
            const QTextBlock block = document->findBlockByNumber(number);
            QString text = block.text();
            text.replace(QChar::LineSeparator, u'\n');
            if (endsLine(block)) {
                text += u'\n';
            }
            return text;
        },
        earlier);
}

void TDisplayWinBase::SetSourceText(const QString& text)
{
    TSourceEditor* editor = Source();
    const QSignalBlocker quiet(editor); // rewriting the text is no edit of the user's
    editor->SetText(text);
    editor->moveCursor(QTextCursor::Start);
}

void TDisplayWinBase::SourceCaretToStart()
{
    Source()->moveCursor(QTextCursor::Start);
}

void TDisplayWinBase::PrintSource(QPrinter* printer, const QString& docName)
{
    printer->setDocName(docName);
    Source()->PrintText(printer);
}

void TDisplayWinBase::WatchSource(TSourceEditor* editor)
{
    // Whatever changes the text, the first change of a run is recorded for undo before it is made.
    new TBeforeSourceEdit(editor, [this]() { BeforeSourceEdit(); });
    // The document's own signal: a blocker on the editor, which keeps a rewrite from counting as an edit,
    // leaves it alone.
    connect(editor->document(), &QTextDocument::contentsChanged, this, [this, editor]() {
        if (!editor->Cutting()) {
            emit SourceTextChanged();
        }
    });
}

TSourceEditor* TDisplayWinBase::AddSourceEditor(const TDisplayPage& page, const QFont& font)
{
    auto* editor = new TSourceEditor(page.Sheet);
    editor->setObjectName(QStringLiteral("reSource"));
    editor->SetTextFont(font);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setTabChangesFocus(false);
    // Undo belongs to the workbench's own history, never to the editor.
    editor->setUndoRedoEnabled(false);
    WatchSource(editor);
    static_cast<QVBoxLayout*>(page.Sheet->layout())->addWidget(editor, 1);
    return editor;
}

TStatus TDisplayWinBase::SaveOrPrintSource(const QString& fileName)
{
    if (fileName.isEmpty() || IsSourceEmpty()) {
        return TStatus::Failure(QString());
    }
    return SaveLinesToFile(fileName, SourceLines());
}

QString TDisplayWinBase::KindTitle(TTabKind kind)
{
    switch (kind) {
    case TTabKind::Source:
        return QStringLiteral("Text Data");
    case TTabKind::ItemAttr:
        return QStringLiteral("Item Attribute Matrix");
    case TTabKind::RespAttr:
        return QStringLiteral("Respondent Attribute Matrix");
    case TTabKind::ItemFreq:
        return QStringLiteral("Item Frequency Statistics");
    case TTabKind::RespFreq:
        return QStringLiteral("Respondent Frequency Statistics");
    case TTabKind::ItemAggProx:
        return QStringLiteral("Item Aggregate Proximity Matrix");
    case TTabKind::ItemIndProx:
        return QStringLiteral("Item Individual Proximity Matrix");
    case TTabKind::ItemCoord:
        return QStringLiteral("Item Coordinates Matrix (Minissa coordinates)");
    case TTabKind::RespAgr:
        return QStringLiteral("Respondent Agreement Matrix");
    case TTabKind::RespCoord:
        return QStringLiteral("Respondent Coordinates Matrix (Minissa coordinates)");
    case TTabKind::ItemUltr:
        return QStringLiteral("Item Clustering Ultrametric Matrix");
    case TTabKind::RespUltr:
        return QStringLiteral("Respondent Clustering Ultrametric Matrix");
    case TTabKind::RespComp:
        return QStringLiteral("Respondent Competence Matrix");
    case TTabKind::ItemMDS:
        return QStringLiteral("Item Multi-dimensional Scaling");
    case TTabKind::RespMDS:
        return QStringLiteral("Respondent Multi-dimensional Scaling");
    default:
        return QString();
    }
}

bool TDisplayWinBase::SaveSourceForReading(const QString& tempFile)
{
    if (IsSourceEmpty()) {
        TDialogs::MessageDlg(
            QStringLiteral("Empty tab. Use File/Open or File/Import menu items to load data."),
            TMsgDlgType::Warning);
        return false;
    }
    if (const TStatus saved = SaveOrPrintSource(tempFile); !saved) {
        ReportTempSaveError(saved.error());
        return false;
    }
    return true;
}

// ---- the change of tab
// --------------------------------------------------------------------------------------

void TDisplayWinBase::BindTabChange(TTabChangeRules rules)
{
    m_tabChange = rules;
    // The tab bar is the one road off a tab: focus entering a sheet never clears a pending edit (as an
    // "on enter" handler of each sheet would, dropping it unread), and every close of a tab (the button and
    // the popup's "Close this tab" alike) runs the checks of leaving it first.
    pcTabs->SetOnChanging([this]() { return pcTabsChanging(); });
    connect(pcTabs, &QTabWidget::currentChanged, this, [this](int index) { pcTabsChange(index); });
}

bool TDisplayWinBase::ValidateGridTab(TStringAlignGrid* grid, TTabKind kind)
{
    const QString prefix = kind == TTabKind::ItemAttr   ? QStringLiteral("Item attribute")
                           : kind == TTabKind::RespAttr ? QStringLiteral("Respondent attribute")
                                                        : QStringLiteral("Attribute");
    return CheckGridTabForBlanks(grid, prefix);
}

bool TDisplayWinBase::ReadAttributeTable(TTabKind kind, int firstCol, TSubjects& subjects) const
{
    TStringAlignGrid* grid =
        (kind == TTabKind::ItemAttr || kind == TTabKind::RespAttr) ? Grid(kind) : nullptr;
    if (!grid) {
        return false;
    }
    if (grid->ColCount() <= 1 || grid->RowCount() <= 1) {
        // A refusal says why: a row added to an empty table (a study without one) has nothing to name it.
        TDialogs::MessageDlg(QStringLiteral("%1: nothing to take over without a row of column names and a "
                                            "row of data.")
                                 .arg(KindTitle(kind)),
                             TMsgDlgType::Information);
        return false;
    }
    if (!ValidateGridTab(grid, kind)) {
        return false;
    }
    return ReadAttributeGridInto(grid, firstCol, subjects);
}

bool TDisplayWinBase::AttributeTableShows(TTabKind kind, int firstCol, const TSubjects& subjects) const
{
    TStringAlignGrid* grid =
        (kind == TTabKind::ItemAttr || kind == TTabKind::RespAttr) ? Grid(kind) : nullptr;
    if (!grid) {
        return false;
    }
    const bool emptyTable = subjects.VariableCount() < 1 || subjects.Data().RowCount() < 1;
    if (grid->ColCount() <= 1 || grid->RowCount() <= 1) {
        return emptyTable && grid->ColCount() <= 1 && grid->RowCount() <= 1 && grid->Cell(0, 0).isEmpty();
    }
    int blankCol = -1;
    if (emptyTable || !CheckNoEmptyCells(grid, blankCol)) {
        return false;
    }
    TSubjects shown;
    shown.Assign(subjects);
    if (!ReadAttributeGridInto(grid, firstCol, shown) ||
        shown.GetVariableNames() != subjects.GetVariableNames()) {
        return false;
    }
    const TStringMatrix& before = subjects.Data();
    const TStringMatrix& after = shown.Data();
    if (before.RowCount() != after.RowCount() || before.ColCount() != after.ColCount()) {
        return false;
    }
    for (int row = 0; row < before.RowCount(); ++row) {
        if (subjects.IsEnabled(row) != shown.IsEnabled(row)) {
            return false;
        }
        for (int col = 0; col < before.ColCount(); ++col) {
            if (before.GetCell(col, row) != after.GetCell(col, row)) {
                return false;
            }
        }
    }
    return true;
}

bool TDisplayWinBase::CommitCellEditor()
{
    bool committed = false;
    for (const TDisplayPage& page : m_pages) {
        if (page.Grid && page.Grid->CommitEdit()) {
            committed = true;
        }
    }
    return committed;
}

bool TDisplayWinBase::pcTabsChanging()
{
    // The tab bar takes no focus: a click on it leaves an open cell editor open, with its text not yet in
    // its cell. It goes there before the tab is checked and handed over.
    CommitCellEditor();
    // Asked while the tab being left is still current, so that a refusal keeps the user where the blank
    // cell or the edit that was not taken over can be seen and mended.
    if (TStringAlignGrid* grid = ChecksGridOnLeaving(m_currentTabKind) ? Grid(m_currentTabKind) : nullptr;
        grid && !ValidateGridTab(grid, m_currentTabKind)) {
        return false;
    }
    return m_tabChange.HandOver == TEditHandOver::AfterTheBarMoved || ApplyEdits();
}

void TDisplayWinBase::pcTabsChange(int index)
{
    // A change made from code sets the current kind itself: it is no change of tab of the user's.
    if (m_changingFromCode || index < 0) {
        return;
    }
    const TTabKind kind = KindOfTab(pcTabs->widget(index));
    PageShown(kind);
    if (m_tabChange.HandOver == TEditHandOver::AfterTheBarMoved && !ApplyEdits()) {
        // The edit stays pending with the kind of the tab it was made on: the next change applies it again.
        return;
    }
    m_currentTabKind = kind;
    SetDataChanged(false);
    TabEntered(kind);
    UpdateCloseButton();
    if (m_tabChange.ProcessAfterChange) {
        // Processing waits until the change has been drawn: the user sees the tab before the work starts.
        PostCall(this, [this]() { AfterTabChange(); });
    }
}

void TDisplayWinBase::AfterTabChange()
{
    // A posted call also runs inside a running command (processing pumps the posted events to keep the
    // window painted): processing started there would run inside that command, or inside itself. It waits
    // until the command has ended, and then is a command of its own.
    const TCommandScope command;
    if (!command.Entered()) {
        QTimer::singleShot(CommandWaitMilliseconds, this, [this]() { AfterTabChange(); });
        return;
    }
    if (!Globals().DataProcessed()) {
        ProcessEnteredTab(m_currentTabKind);
    }
    TabSettled(m_currentTabKind);
}

void TDisplayWinBase::HideCurrentTab()
{
    // Closed without the checks, the tab would take its pending edit (or its blank cells) out of sight, and
    // the edit would be lost at the next change of tab. The edit is handed over here whichever way the tab
    // bar hands it over: the tab is gone before any change of tab could.
    if (m_currentTabKind == TTabKind::Source || !pcTabsChanging() || !ApplyEdits()) {
        return;
    }
    // Hiding the current tab makes another one current: that is a change of tab like any other.
    pcTabs->setTabVisible(pcTabs->indexOf(TabOfKind(m_currentTabKind)), false);
    UpdateCloseButton();
}

bool TDisplayWinBase::ApplyEdits()
{
    CommitCellEditor();
    if (!Globals().DataChanged()) {
        return true;
    }
    const bool taken = HandOverEdits(m_currentTabKind);
    if (taken) {
        SetDataChanged(false);
    }
    return taken;
}

void TDisplayWinBase::SetDataChanged(bool value)
{
    Globals().SetDataChanged(value);
}

void TDisplayWinBase::ShowTab(TTabKind kind, bool visible)
{
    QWidget* sheet = TabOfKind(kind);
    if (pcTabs->indexOf(sheet) < 0) {
        return;
    }
    m_changingFromCode = true;
    ShowPage(pcTabs, sheet, visible);
    // A shown sheet is made current; hiding the current one makes the tab bar pick another.
    m_currentTabKind = KindOfTab(pcTabs->currentWidget());
    PageShown(m_currentTabKind);
    m_changingFromCode = false;
    UpdateCloseButton();
}

void TDisplayWinBase::AppendTab(TTabKind kind)
{
    QWidget* sheet = TabOfKind(kind);
    if (pcTabs->indexOf(sheet) < 0) {
        return;
    }
    m_changingFromCode = true;
    ShowPage(pcTabs, sheet, true, false);
    m_changingFromCode = false;
    UpdateCloseButton();
}

bool TDisplayWinBase::TextDataAlone() const
{
    return pcTabs->VisiblePages().size() == 1;
}

void TDisplayWinBase::HideResultTabs()
{
    m_changingFromCode = true;
    pcTabs->setCurrentWidget(TabOfKind(TTabKind::Source));
    for (int index = 0; index < pcTabs->count(); ++index) {
        if (pcTabs->widget(index) != TabOfKind(TTabKind::Source)) {
            pcTabs->setTabVisible(index, false);
        }
    }
    m_currentTabKind = TTabKind::Source;
    m_changingFromCode = false;
    TabEntered(TTabKind::Source);
    UpdateCloseButton();
}

// ---- editing
// ------------------------------------------------------------------------------------------------

void TDisplayWinBase::BeforeSourceEdit()
{
    if (!Globals().TextEditRecorded) {
        Globals().TextEditRecorded = true;
        RequestSnapshot();
    }
}

void TDisplayWinBase::CopySelection()
{
    if (m_currentTabKind == TTabKind::Source) {
        Source()->copy();
    } else if (TStringAlignGrid* grid = Grid(m_currentTabKind)) {
        CopyGridCells(grid, false);
    }
}

void TDisplayWinBase::PasteIntoTab()
{
    if (m_currentTabKind == TTabKind::Source) {
        if (Source()->hasFocus()) {
            BeforeSourceEdit();
            Source()->paste();
        }
        return;
    }
    TStringAlignGrid* grid = Grid(m_currentTabKind);
    if (grid == nullptr) {
        return;
    }
    // A paste starts right of the first column and below the header row; a selection there is refused with
    // the message and changes nothing.
    PasteClipboardIntoSelection(grid, 1, [this]() {
        SetDataChanged(true);
        RequestSnapshot();
    });
}

void TDisplayWinBase::SelectAllInTab()
{
    if (m_currentTabKind == TTabKind::Source) {
        Source()->selectAll();
    } else if (TStringAlignGrid* grid = Grid(m_currentTabKind)) {
        SelectAllCells(grid, false);
    }
}

void TDisplayWinBase::Find()
{
    if (m_currentTabKind != TTabKind::Source || IsSourceEmpty()) {
        return;
    }
    m_textFind->Open();
}

TFindDialog* TDisplayWinBase::FindDialog() const
{
    return m_textFind->Dialog();
}
