// SPDX-License-Identifier: MIT
// What every fuzz target shares: the input as a file for the readers, a quiet log, the comparison of two
// studies, and the abort that reports the first difference.
#pragma once

#include "core/uCommonObjects.h"
#include "core/uLogSink.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

/// The log goes nowhere: readers log every step and the fuzzer runs them millions of times.
class TQuietLog : public ILogSink
{
public:
    void AddLine(const QString&) override {}
};

/// One process-wide setup: a core application (some Qt services want one), a quiet log and a folder for
/// the files the readers read.
class TFuzzEnvironment
{
public:
    static TFuzzEnvironment& Get()
    {
        static TFuzzEnvironment environment;
        return environment;
    }

    /// Writes the bytes into the named file of the folder and returns its path.
    QString WriteFile(const char* name, const QByteArray& bytes)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::abort();
        }
        return path;
    }

    QString WriteFile(const char* name, const QStringList& lines)
    {
        // As the programs write: UTF-8, CR LF.
        return WriteFile(name, lines.join(QStringLiteral("\r\n")).append(QStringLiteral("\r\n")).toUtf8());
    }

private:
    TFuzzEnvironment()
    {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        m_app = new QCoreApplication(argc, argv);
        SetLogSink(&m_log);
    }

    QCoreApplication* m_app = nullptr;
    TQuietLog m_log;
    QTemporaryDir m_dir;
};

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

/// Reports the difference with the text that was written and stops the fuzzer.
[[noreturn]] inline void Differs(const QString& what, const QString& before, const QString& after,
                                 const QStringList& written)
{
    std::fprintf(stderr, "Round trip changed %s:\n  before: \"%s\"\n  after:  \"%s\"\nwritten text:\n%s\n",
                 qPrintable(what), qPrintable(before), qPrintable(after), qPrintable(written.join(u'\n')));
    std::abort();
}

/// An empty cell and "na" both mean a missing value; the writer gives the first as the second.
inline QString CellValue(const QString& cell)
{
    return cell.isEmpty() ? QStringLiteral("na") : cell;
}

inline void CompareTexts(const QString& what, const QString& before, const QString& after,
                         const QStringList& written)
{
    if (before != after) {
        Differs(what, before, after, written);
    }
}

inline void CompareLists(const QString& what, const QStringList& before, const QStringList& after,
                         const QStringList& written)
{
    if (before != after) {
        Differs(what, before.join(u'|'), after.join(u'|'), written);
    }
}

/// Same variables, the same key and the same cells in the same columns.
inline void CompareSubjects(const QString& what, const TSubjects& before, const TSubjects& after,
                            const QStringList& written)
{
    CompareLists(what + QStringLiteral(" variables"), before.GetVariableNames(), after.GetVariableNames(),
                 written);
    // Kinds other than the key are not part of the text: they are derived from the cells when read.
    CompareTexts(what + QStringLiteral(" key column"), QString::number(before.Variables().IndexOfKind(vkKey)),
                 QString::number(after.Variables().IndexOfKind(vkKey)), written);
    const TStringMatrix& a = before.Data();
    const TStringMatrix& b = after.Data();
    CompareTexts(what + QStringLiteral(" rows"), QString::number(a.RowCount()), QString::number(b.RowCount()),
                 written);
    CompareTexts(what + QStringLiteral(" columns"), QString::number(a.ColCount()),
                 QString::number(b.ColCount()), written);
    for (int row = 0; row < a.RowCount(); ++row) {
        for (int col = 0; col < a.ColCount(); ++col) {
            const QString x = CellValue(a.GetCell(col, row));
            const QString y = CellValue(b.GetCell(col, row));
            if (x != y) {
                Differs(QStringLiteral("%1 cell (row %2, column %3)").arg(what).arg(row).arg(col), x, y,
                        written);
            }
        }
    }
}

/// A study that fails its check is still shown, and saved as shown: written and read back, its tables keep
/// every row and the columns of their cells (a row read as the header, or passed over, would be lost). Names
/// and cells may differ where the check found them unsound, and the writer's padding may mend what the check
/// refused.
inline void CompareTableSizes(const QString& what, const TSubjects& before, const TSubjects& after,
                              const QStringList& written)
{
    CompareTexts(what + QStringLiteral(" rows"), QString::number(before.Data().RowCount()),
                 QString::number(after.Data().RowCount()), written);
    if (before.Data().RowCount() > 0) { // a table without rows has no cells to keep
        CompareTexts(what + QStringLiteral(" columns"), QString::number(before.Data().ColCount()),
                     QString::number(after.Data().ColCount()), written);
    }
}

/// Small studies go through the analyses too; large ones only through reading and writing.
inline bool IsSmall(const TDLObject& data)
{
    return data.Items.Data().RowCount() <= 40 && data.Respondents.Data().RowCount() <= 40;
}

} // namespace fuzz
