// SPDX-License-Identifier: MIT
// The road of a loaded study in the workbench, for the robustness tests of the readers.
#pragma once

#include "core/uCommonObjects.h"
#include "core/uPilesorts.h"

#include "common/TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

/// \brief Writes inputs into one file of a temporary folder, in turn.
class TScratchFile
{
public:
    explicit TScratchFile(const QString& name = QStringLiteral("input.txt")) : m_path(m_dir.filePath(name)) {}
    const QString& Write(const QByteArray& bytes)
    {
        EXPECT_TRUE(WriteFileBytes(m_path, bytes));
        return m_path;
    }
    const QString& Path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

/// What the Text Data shows of a study: the data sections and the pile-sort section.
inline QStringList WrittenText(const TPilesortsObject& data)
{
    QStringList lines;
    data.WriteDataSections(lines);
    data.WritePilesortsSection(lines);
    return lines;
}

inline void ExpectClearMessage(int code)
{
    const QString text = GetPilesortsErrorText(code);
    EXPECT_FALSE(text.isEmpty()) << "code " << code;
    EXPECT_NE(text, QStringLiteral("Pilesorts: unknown error")) << "code " << code;
}

/// Equal lists of lines; a failure shows the first lines that differ, not the whole study.
inline void ExpectSameLines(const QStringList& actual, const QStringList& expected)
{
    for (qsizetype k = 0; k < std::max(actual.size(), expected.size()); ++k) {
        const QString got = k < actual.size() ? actual.at(k) : QStringLiteral("<none>");
        const QString want = k < expected.size() ? expected.at(k) : QStringLiteral("<none>");
        if (got != want) {
            ADD_FAILURE() << "line " << k + 1 << " reads back as \"" << got.toStdString() << "\", written \""
                          << want.toStdString() << '"';
            return;
        }
    }
}

/// The matrices of a processed study: sized to the items and respondents, every cell finite or missing.
inline void ExpectSoundMatrix(const tsmat& matrix, int order)
{
    ASSERT_EQ(matrix.Rows(), order);
    ASSERT_EQ(matrix.Cols(), order);
    for (int r = 1; r <= order; ++r) {
        for (int c = 1; c <= order; ++c) {
            const float value = matrix.GetCell(r, c);
            EXPECT_FALSE(std::isnan(value)) << "cell " << r << ", " << c;
        }
    }
}

/// False when a value holds what the data language takes as a comment wherever it stands ("//", or "{" and
/// "}" on one line): such a value, imported from another format, cannot be written as data-language text.
inline bool CarriedByDataLanguage(const QStringList& written)
{
    for (const QString& line : written) {
        if (line.contains(QLatin1String("//")) ||
            (line.contains(QLatin1Char('{')) && line.contains(QLatin1Char('}')))) {
            return false;
        }
    }
    return true;
}

/// The road of a loaded study in the workbench: check, process, consensus. Written back (as the Text Data
/// shows it) it must read again; a study that passed the check must read back the same and pass again, one
/// that failed must fail again.
inline void FollowLoadedStudy(TPilesortsObject& data, TScratchFile& scratch)
{
    const QStringList written = WrittenText(data);
    const int check = data.CheckIntegrity().code();
    if (check != 0) {
        ExpectClearMessage(check);
    } else {
        const int processed = data.Process().code();
        if (processed != 0) {
            ExpectClearMessage(processed);
        } else {
            ExpectSoundMatrix(data.ItemMatrix, data.Items.Data().RowCount());
            ExpectSoundMatrix(data.RespondentMatrix, data.Respondents.Data().RowCount());
            const int consensus = data.RunConsensus().code();
            if (consensus != 0) {
                ExpectClearMessage(consensus);
            }
        }
    }

    TPilesortsObject again;
    const int reread =
        again.LoadFromFile(scratch.Write(written.join(QStringLiteral("\r\n")).toUtf8())).code();
    ASSERT_EQ(reread, 0) << written.join(QLatin1Char('\n')).toStdString();
    const int checkAgain = again.CheckIntegrity().code();
    EXPECT_EQ(checkAgain == 0, check == 0) << GetPilesortsErrorText(check).toStdString() << " / "
                                           << GetPilesortsErrorText(checkAgain).toStdString();
    if (check == 0 && CarriedByDataLanguage(written)) {
        ExpectSameLines(WrittenText(again), written);
        EXPECT_EQ(again.Title, data.Title);
    }
}
