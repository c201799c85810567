// SPDX-License-Identifier: MIT
#include "core/ui/uExcelExport.h"

#include "core/uGlobalVars.h"
#include "platform/uDialogs.h"
#include "platform/uStringAlignGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cmath>
#include <utility>

namespace {

/// Numbers as a spreadsheet reads pasted text, but never a text whose leading zeros carry meaning.
bool ReadsAsNumber(const QString& text, double& value)
{
    static const QRegularExpression plainNumber(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    if (!plainNumber.match(text).hasMatch()) {
        return false;
    }
    bool ok = false;
    value = text.toDouble(&ok); // QString::toDouble is locale-independent: always the C locale
    return ok && std::isfinite(value);
}

} // namespace

TStatus TExcelExport::WriteWorkbook(const QString& fileName, const TStringAlignGrid& grid)
{
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* workbook = workbook_new(path.constData());
    if (workbook == nullptr) {
        return TStatus::Failure(QStringLiteral("Cannot create the workbook %1.").arg(fileName));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    worksheet_set_row(sheet, 0, LXW_DEF_ROW_HEIGHT, bold);
    for (int row = 0; row < grid.RowCount(); ++row) {
        lxw_format* format = row == 0 ? bold : nullptr;
        for (int col = 0; col < grid.ColCount(); ++col) {
            const QString text = grid.Cell(col, row).trimmed();
            if (text.isEmpty()) {
                continue;
            }
            double number = 0.0;
            if (ReadsAsNumber(text, number)) {
                worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), number, format);
            } else {
                worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(),
                                       format);
            }
        }
    }
    worksheet_set_selection(sheet, 0, 0, 0, 0);
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        return TStatus::Failure(QStringLiteral("Cannot write the workbook %1: %2.")
                                    .arg(fileName, QString::fromUtf8(lxw_strerror(error))));
    }
    return {};
}

bool TExcelExport::Execute(TStringAlignGrid* grid)
{
    if (grid == nullptr || grid->ColCount() > MaxColumns) {
        return false;
    }
    // An unpredictable name in the shared temporary folder. The spreadsheet program shows it as a new
    // workbook, which the user saves where he likes: it goes when this program ends, so that exports never
    // pile up there unseen. One that nothing opened stays, and the user is told its name and place.
    QTemporaryFile reserved(QDir::tempPath() + QStringLiteral("/OLM_Export_XXXXXX.xlsx"));
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        TDialogs::ShowMessage(QStringLiteral("Cannot create a temporary file in %1: %2.")
                                  .arg(QDir::tempPath(), reserved.errorString()));
        return false;
    }
    const QString fileName = reserved.fileName();
    reserved.close();
    const TStatus written = WriteWorkbook(fileName, *grid);
    if (!written) {
        QFile::remove(fileName);
        TDialogs::ShowMessage(written.error());
        return false;
    }
    // The opener may take seconds to say whether a program shows the workbook; the window goes on
    // meanwhile. Until it has said, the workbook stays; one that was shown goes when this program ends, one
    // that nothing opened stays where it is for the user to open, named by the box.
    TDialogs::LaunchDocument(fileName, [fileName](bool shown) {
        if (shown) {
            RemoveWhenProgramEnds(fileName);
        } else {
            TDialogs::MessageDlg(ViewerLaunchFailedText(fileName), TMsgDlgType::Information);
        }
    });
    return true;
}

namespace {

QStringList& OpenedWorkbooks()
{
    static QStringList files;
    return files;
}

} // namespace

void TExcelExport::RemoveWhenProgramEnds(const QString& fileName)
{
    static const bool registered = [] {
        qAddPostRoutine([] { RemoveOpenedWorkbooks(); });
        return true;
    }();
    Q_UNUSED(registered);
    OpenedWorkbooks() << fileName;
}

QStringList TExcelExport::RemoveOpenedWorkbooks()
{
    const QStringList files = std::exchange(OpenedWorkbooks(), {});
    for (const QString& file : files) {
        QFile::remove(file);
    }
    return files;
}
