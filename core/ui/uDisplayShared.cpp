// SPDX-License-Identifier: MIT
#include "core/ui/uDisplayShared.h"

#include "core/uCommonObjects.h"
#include "core/uStagedFile.h"
#include "core/uStrings6.h"
#include "core/uTextReader.h"
#include "core/ui/uPrintJob.h"
#include "platform/uPageControl.h"

#include <QFont>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>

void ShowPage(TPageControl* tabs, QWidget* sheet, bool visible, bool makeCurrent)
{
    // A sheet that is not one of the tabs is ignored.
    int index = tabs->indexOf(sheet);
    if (index < 0) {
        return;
    }
    if (!visible) {
        // Hiding keeps the sheet where it is, and makeCurrent has no effect here.
        tabs->setTabVisible(index, false);
        return;
    }
    if (!tabs->isTabVisible(index)) {
        const QList<int> shown = tabs->VisiblePages();
        const int lastVisible = shown.isEmpty() ? -1 : shown.last();
        // Example: with visible pages 0 and 2, a hidden sheet at 4 gets target 3, just after page
        // 2. A hidden sheet at 1 gets target 2, since taking it out from before page 2 moves that
        // page down to 1. With nothing visible, the target is 0.
        const int target = index > lastVisible ? lastVisible + 1 : lastVisible;
        tabs->MovePage(index, target);
        index = target;
        tabs->setTabVisible(index, true);
    }
    if (makeCurrent && tabs->currentIndex() != index) {
        tabs->setCurrentIndex(index);
    }
}

TStatus PrintPlainText(const QStringList& lines, QPrinter* printer, const QString& docName)
{
    // Joined with line feeds, each line becomes one paragraph of the document.
    QTextDocument document(lines.join(u'\n'));
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSize(9);
    document.setDefaultFont(courier);
    // The name is set before the job runs, so the job carries docName.
    printer->setDocName(docName);
    return RunPrintJob(*printer, [&document](QPrinter& target) {
        document.print(&target);
        return true; // a printer that refused the job says so in its state
    });
}

TStatus SaveOrPrintLines(const QStringList& lines, bool toFile, const QString& fileName, QPrinter* printer,
                         const QString& docName)
{
    if (toFile) {
        // toFile takes precedence: the printer is not looked at, and an empty file name fails with
        // no message.
        return fileName.isEmpty() ? TStatus::Failure(QString()) : SaveLinesToFile(fileName, lines);
    }
    if (printer == nullptr) {
        return TStatus::Failure(QString());
    }
    return PrintPlainText(lines, printer, docName);
}
