// SPDX-License-Identifier: MIT
#include "core/ui/uDisplayWinBase.h"

#include "core/ui/grUtils.h"
#include "core/ui/uElidedLabel.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>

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
}

void TDisplayWinBase::AddPopupItem(const char* name, const QString& caption, std::function<void()> handler)
{
    QAction* action = m_popup->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, std::move(handler));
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

TDisplayPage TDisplayWinBase::NewPage(int kind, const QString& heading, const QIcon* icon,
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
    page.Info = new QLabel(strip);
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

const TDisplayPage* TDisplayWinBase::PageOfKind(int kind) const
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

QWidget* TDisplayWinBase::TabOfKind(int kind) const
{
    const TDisplayPage* page = PageOfKind(kind);
    return page ? page->Sheet : PageOfKind(0)->Sheet;
}

int TDisplayWinBase::KindOfTab(const QWidget* sheet) const
{
    const TDisplayPage* page = PageOfSheet(sheet);
    return page ? page->Kind : 0;
}

TStringAlignGrid* TDisplayWinBase::Grid(int kind) const
{
    const TDisplayPage* page = PageOfKind(kind);
    return page ? page->Grid : nullptr;
}

QLabel* TDisplayWinBase::InfoLabel(int kind) const
{
    const TDisplayPage* page = PageOfKind(kind);
    return page ? page->Info : nullptr;
}

QStringList TDisplayWinBase::VisibleTabCaptions() const
{
    QStringList captions;
    for (int index : pcTabs->VisiblePages()) {
        captions << pcTabs->tabText(index);
    }
    return captions;
}

void TDisplayWinBase::ClearTabGrid(QWidget* sheet)
{
    if (const TDisplayPage* page = PageOfSheet(sheet); page && page->Grid) {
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

QStringList TDisplayWinBase::SourceLines() const
{
    return Source()->Lines();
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
    // The document's own signal: a blocker on the editor, which keeps a rewrite from counting as an edit,
    // leaves it alone.
    connect(editor->document(), &QTextDocument::contentsChanged, this, [this, editor]() {
        if (!editor->Cutting()) {
            emit SourceTextChanged();
        }
    });
}
