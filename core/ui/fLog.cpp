// SPDX-License-Identifier: MIT
#include "core/ui/fLog.h"

#include "core/uStagedFile.h"
#include "core/uTextReader.h"

#include "platform/uEvents.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cstdio>

// The destructor resets this to null only when it still points to the window being destroyed.
TfrmLog* frmLog = nullptr;

TfrmLog::TfrmLog(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setWindowTitle(QStringLiteral("Log"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    reLog = new QPlainTextEdit(this);
    reLog->setObjectName(QStringLiteral("reLog"));
    reLog->setReadOnly(true);
    reLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    reLog->setUndoRedoEnabled(false);
    QFont fixedPitch(QStringLiteral("Courier New"));
    fixedPitch.setPointSize(9);
    fixedPitch.setStyleHint(QFont::TypeWriter);
    // The TypeWriter style hint lets Qt's font matching pick a monospace face when Courier New is
    // missing.
    reLog->setFont(fixedPitch);
    reLog->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(reLog);
    resize(600, 266);
    setFocusProxy(reLog);
    // The sink that was current before is kept so that the destructor can restore it.
    m_previousSink = SetLogSink(this);
}

TfrmLog::~TfrmLog()
{
    // The end lines are added before the save so that the file ends with them. The old sink is
    // restored only if this window is still the current sink, so a sink installed later is left in
    // place.
    AddLine(QString());
    AddLine(QStringLiteral("Program end at %1").arg(NowText()));
    TrySave();
    if (CurrentLogSink() == this) {
        SetLogSink(m_previousSink);
    }
    if (frmLog == this) {
        frmLog = nullptr;
    }
}

QString TfrmLog::NowText()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(now.time(), QLocale::LongFormat);
}

void TfrmLog::StartLog(const QString& logFileName, const QString& title)
{
    // No save happens here, and earlier lines are kept, so the start lines are appended after
    // anything already logged.
    m_logFileName = logFileName;
    AddLine(title);
    AddLine(QString());
    AddLine(QStringLiteral("Program started at %1").arg(NowText()));
}

void TfrmLog::AddLine(const QString& text)
{
    m_lines << text;
    // The pane shows exactly the lines: the first one fills the empty document, each later one a new block.
    QTextCursor cursor(reLog->document());
    cursor.movePosition(QTextCursor::End);
    if (m_lines.size() > 1) {
        cursor.insertBlock();
    }
    cursor.insertText(text);
    // A hidden window does not scroll. ShowLog scrolls when the window appears.
    if (isVisible()) {
        ScrollToEnd();
    }
}

bool TfrmLog::TrySave()
{
    // Having no file name counts as success, so callers see no failure before StartLog is called.
    if (m_logFileName.isEmpty()) {
        return true;
    }
    if (const TStatus saved = SaveLinesToFile(m_logFileName, m_lines); !saved) {
        // The log must never take the program down: the text stays in the pane for the next save.
        std::fprintf(stderr, "Log file %s not saved: %s\n", qPrintable(m_logFileName),
                     qPrintable(saved.error()));
        return false;
    }
    return true;
}

void TfrmLog::ShowLog()
{
    show();
    raise();
    ScrollToEnd();
}

void TfrmLog::ScrollToEnd()
{
    // The maximum is read when the posted call runs, not at the moment ScrollToEnd is called.
    PostCall(this, [this]() { reLog->verticalScrollBar()->setValue(reLog->verticalScrollBar()->maximum()); });
}

void TfrmLog::showEvent(QShowEvent* event)
{
    // Only the first show centres the window on the primary screen. Later shows keep wherever the
    // user moved it.
    if (!m_centred) {
        m_centred = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
    // Each time the window is shown, the whole log is written to the file.
    TrySave();
}

bool TfrmLog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == reLog && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
