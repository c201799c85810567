// SPDX-License-Identifier: MIT
// Seeded, bounded mutations of small input files for the robustness tests of the readers.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <iterator>
#include <random>
#include <vector>

/// \brief One mutated input and how it was made (for the trace of a failure).
struct TMutant
{
    QString Name;
    QByteArray Bytes;
};

/// \brief Makes mutants of a source file: line edits, stray characters, broken encodings, odd numbers and
/// IDs.
///
/// Every mutant is made by one to three edits chosen by a generator with a fixed seed, so a failure repeats
/// with the same input. No mutant grows beyond the source's size plus a few long lines.
class TMutator
{
public:
    TMutator(QByteArray source, unsigned seed) : m_source(std::move(source)), m_random(seed) {}

    /// The next mutant.
    TMutant Next()
    {
        TMutant mutant{QString(), m_source};
        const int edits = Pick(3) + 1;
        for (int k = 0; k < edits; ++k) {
            if (k > 0) {
                mutant.Name += QLatin1Char('+');
            }
            mutant.Name += Edit(mutant.Bytes);
        }
        return mutant;
    }

    /// Mutants of the given count.
    std::vector<TMutant> Take(int count)
    {
        std::vector<TMutant> mutants;
        mutants.reserve(std::size_t(count));
        for (int k = 0; k < count; ++k) {
            mutants.push_back(Next());
        }
        return mutants;
    }

    /// The source cut at every byte offset (the whole file excluded).
    static std::vector<TMutant> Truncations(const QByteArray& source)
    {
        std::vector<TMutant> mutants;
        for (qsizetype size = 0; size < source.size(); ++size) {
            mutants.push_back({QStringLiteral("truncated at %1").arg(size), source.left(size)});
        }
        return mutants;
    }

private:
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

    static QList<QByteArray> SplitLines(const QByteArray& bytes) { return bytes.split('\n'); }
    static QByteArray JoinLines(const QList<QByteArray>& lines) { return lines.join('\n'); }

    /// A word of a line: the given-th run of characters other than blanks, TABs and CRs; empty when none.
    static void WordSpan(const QByteArray& line, int which, qsizetype& from, qsizetype& to)
    {
        from = to = -1;
        int found = 0;
        qsizetype k = 0;
        while (k < line.size()) {
            while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '\r')) {
                ++k;
            }
            if (k >= line.size()) {
                break;
            }
            const qsizetype start = k;
            while (k < line.size() && line[k] != ' ' && line[k] != '\t' && line[k] != '\r') {
                ++k;
            }
            if (found++ == which) {
                from = start;
                to = k;
                return;
            }
        }
    }

    QString Edit(QByteArray& bytes)
    {
        static const char* const inserts[] = {"*", "/", "\"", "{", "//", "\t", " ", "\r", ";", "#", "\"\""};
        static const char* const numbers[] = {"99999999999999999999999",
                                              "1e999",
                                              "-2147483649",
                                              "2147483648",
                                              "nan",
                                              "-0",
                                              "1e-400",
                                              "0x7fffffff"};
        QList<QByteArray> lines = SplitLines(bytes);
        const int line = Pick(int(lines.size()));
        const qsizetype offset = bytes.isEmpty() ? 0 : Pick(int(bytes.size()) + 1);
        switch (Pick(15)) {
        case 0:
            lines.removeAt(line);
            bytes = JoinLines(lines);
            return QStringLiteral("delete line %1").arg(line);
        case 1:
            lines.insert(line, lines.at(line));
            bytes = JoinLines(lines);
            return QStringLiteral("duplicate line %1").arg(line);
        case 2: {
            const int other = Pick(int(lines.size()));
            lines.swapItemsAt(line, other);
            bytes = JoinLines(lines);
            return QStringLiteral("swap lines %1 and %2").arg(line).arg(other);
        }
        case 3:
            bytes.insert(offset, '\0');
            return QStringLiteral("NUL at %1").arg(offset);
        case 4: {
            const char* text = inserts[Pick(int(std::size(inserts)))];
            bytes.insert(offset, text);
            return QStringLiteral("\"%1\" at %2").arg(QString::fromLatin1(text)).arg(offset);
        }
        case 5: {
            // A very long line, of one word or of many.
            const bool words = Pick(2) == 0;
            QByteArray longLine(6000, 'x');
            if (words) {
                for (qsizetype k = 3; k < longLine.size(); k += 4) {
                    longLine[k] = ' ';
                }
            }
            lines.insert(line, longLine);
            bytes = JoinLines(lines);
            return QStringLiteral("long line at %1").arg(line);
        }
        case 6: {
            static const char* const broken[] = {
                "\xff", "\xc3", "\xc3\x28", "\xe2\x82", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc2\xa0"};
            const char* text = broken[Pick(int(std::size(broken)))];
            bytes.insert(offset, text);
            return QStringLiteral("byte sequence %1 at %2")
                .arg(QString::fromLatin1(QByteArray(text).toHex()))
                .arg(offset);
        }
        case 7:
            bytes.replace("\r\n", "\r");
            bytes.replace('\n', '\r');
            return QStringLiteral("CR line ends");
        case 8: {
            qsizetype from = 0;
            qsizetype to = 0;
            WordSpan(lines.at(line), Pick(4), from, to);
            const char* number = numbers[Pick(int(std::size(numbers)))];
            if (from < 0) {
                lines[line].append(' ').append(number);
            } else {
                lines[line].replace(from, to - from, number);
            }
            bytes = JoinLines(lines);
            return QStringLiteral("number %1 in line %2").arg(QString::fromLatin1(number)).arg(line);
        }
        case 9: {
            // An empty ID: the first word of a line dropped, or made an empty quoted word.
            qsizetype from = 0;
            qsizetype to = 0;
            WordSpan(lines.at(line), 0, from, to);
            if (from >= 0) {
                lines[line].replace(from, to - from, Pick(2) == 0 ? QByteArray() : QByteArray("\"\""));
            }
            bytes = JoinLines(lines);
            return QStringLiteral("empty first word in line %1").arg(line);
        }
        case 10: {
            // A duplicate ID: the first word of one line copied over the first word of another.
            const int other = Pick(int(lines.size()));
            qsizetype from = 0;
            qsizetype to = 0;
            qsizetype otherFrom = 0;
            qsizetype otherTo = 0;
            WordSpan(lines.at(line), 0, from, to);
            WordSpan(lines.at(other), 0, otherFrom, otherTo);
            if (from >= 0 && otherFrom >= 0) {
                lines[other].replace(otherFrom, otherTo - otherFrom, lines.at(line).mid(from, to - from));
            }
            bytes = JoinLines(lines);
            return QStringLiteral("first word of line %1 onto line %2").arg(line).arg(other);
        }
        case 11: {
            const char byte = char(Pick(256));
            bytes.insert(offset, byte);
            return QStringLiteral("byte %1 at %2").arg(int(static_cast<unsigned char>(byte))).arg(offset);
        }
        case 12: {
            if (!bytes.isEmpty()) {
                const qsizetype at = Pick(int(bytes.size()));
                bytes.remove(at, Pick(40) + 1);
                return QStringLiteral("bytes removed at %1").arg(at);
            }
            return QStringLiteral("nothing removed");
        }
        case 13: {
            static const char* const tags[] = {"*",
                                               "*title",
                                               "*item data",
                                               "*respondent data",
                                               "*pilesorts",
                                               "*resp",
                                               "/",
                                               "//",
                                               "respondent",
                                               "pile",
                                               "pile label x",
                                               "nopile",
                                               "labels:",
                                               "data:",
                                               "#",
                                               "*consensus data",
                                               "*variables",
                                               "dl n=3"};
            const char* tag = tags[Pick(int(std::size(tags)))];
            lines.insert(line, tag);
            bytes = JoinLines(lines);
            return QStringLiteral("line \"%1\" at %2").arg(QString::fromLatin1(tag)).arg(line);
        }
        default: {
            // A line ended early: the rest of the file from the middle of a line on.
            bytes = bytes.mid(offset);
            return QStringLiteral("start cut at %1").arg(offset);
        }
        }
    }

    QByteArray m_source;
    std::mt19937 m_random;
};
