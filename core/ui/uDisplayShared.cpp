// SPDX-License-Identifier: MIT
#include "core/ui/uDisplayShared.h"

#include "core/uCommonObjects.h"
#include "core/uStagedFile.h"
#include "core/uStrings6.h"
#include "core/uTextReader.h"
#include "platform/uPageControl.h"

#include <QFont>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

void ShowPage(TPageControl* tabs, QWidget* sheet, bool visible)
{
    int index = tabs->indexOf(sheet);
    if (index < 0) {
        return;
    }
    if (!visible) {
        tabs->setTabVisible(index, false);
        return;
    }
    if (!tabs->isTabVisible(index)) {
        const QList<int> shown = tabs->VisiblePages();
        const int lastVisible = shown.isEmpty() ? -1 : shown.last();
        const int target = index > lastVisible ? lastVisible + 1 : lastVisible;
        tabs->MovePage(index, target);
        index = target;
        tabs->setTabVisible(index, true);
    }
    if (tabs->currentIndex() != index) {
        tabs->setCurrentIndex(index);
    }
}

void PrintPlainText(const QStringList& lines, QPrinter* printer, const QString& docName)
{
    QTextDocument document(lines.join(u'\n'));
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSize(9);
    document.setDefaultFont(courier);
    printer->setDocName(docName);
    document.print(printer);
}

TStatus SaveOrPrintLines(const QStringList& lines, bool toFile, const QString& fileName, QPrinter* printer,
                         const QString& docName)
{
    if (toFile) {
        return fileName.isEmpty() ? TStatus::Failure(QString()) : SaveLinesToFile(fileName, lines);
    }
    if (printer == nullptr) {
        return TStatus::Failure(QString());
    }
    PrintPlainText(lines, printer, docName);
    return TStatus();
}

bool IsSourceEditingKey(const QKeyEvent* event)
{
    const int key = event->key();
    return key == Qt::Key_Backspace || key == Qt::Key_Space || key == Qt::Key_Delete ||
           key == Qt::Key_Insert || (key >= Qt::Key_Home && key <= Qt::Key_PageDown) ||
           (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z) ||
           (key >= Qt::Key_F1 && key <= Qt::Key_F16) ||
           (!event->text().isEmpty() && event->text().at(0).isPrint());
}

void PrepareSourceEditor(QPlainTextEdit* editor)
{
    // Monospaced data-language text needs no kerning or ligatures: without shaping, laying out a line
    // costs a look-up per character.
    QFont font = editor->font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    editor->setFont(font);
    QTextDocument* document = editor->document();
    // Qt throws a line's glyphs away after laying it out and shapes it again at every paint, and draws a
    // line in one piece: for a line of megabytes each caret blink would take seconds. Such lines keep their
    // glyphs (about 25 bytes per character), and while the text holds one the editor wraps at its edge, so
    // that a paint draws only the rows in view. The wrap goes when a large change leaves no long line.
    QObject::connect(document, &QTextDocument::contentsChange, editor,
                     [editor, document](int from, int removed, int added) {
                         bool longLine = false;
                         for (QTextBlock block = document->findBlock(from);
                              block.isValid() && block.position() <= from + added; block = block.next()) {
                             if (block.length() > LongLineLength) {
                                 block.layout()->setCacheEnabled(true);
                                 longLine = true;
                             }
                         }
                         if (!longLine && removed + added > LongLineLength) {
                             for (QTextBlock block = document->begin(); block.isValid() && !longLine;
                                  block = block.next()) {
                                 longLine = block.length() > LongLineLength;
                             }
                         } else if (!longLine) {
                             return; // a small edit leaves the wrap as it was
                         }
                         const auto mode = longLine ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
                         if (editor->lineWrapMode() != mode) {
                             // Not while the document is still announcing its change.
                             QMetaObject::invokeMethod(
                                 editor, [editor, mode] { editor->setLineWrapMode(mode); },
                                 Qt::QueuedConnection);
                         }
                     });
}

void SetSourceEditorText(QPlainTextEdit* editor, const QString& text)
{
    bool longLine = false;
    qsizetype lineStart = 0;
    while (!longLine) {
        const qsizetype end = text.indexOf(u'\n', lineStart);
        longLine = (end < 0 ? text.size() : end) - lineStart > LongLineLength;
        if (end < 0) {
            break;
        }
        lineStart = end + 1;
    }
    editor->setLineWrapMode(longLine ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    editor->setPlainText(text);
}
