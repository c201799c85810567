// SPDX-License-Identifier: MIT
// Reads the reference values that tests/reference/*.py and *.R printed into tests/data (named blocks).
#pragma once

#include "common/TestSupport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

/// \brief A block of reference numbers: rows x cols, row by row.
struct TRefBlock
{
    int rows = 0;
    int cols = 0;
    std::vector<double> values;
    double operator()(int row, int col) const { return values[static_cast<std::size_t>(row) * cols + col]; }
    double at(int index) const { return values[static_cast<std::size_t>(index)]; }
};

/// \brief All blocks of one reference file by name ("@name rows cols" and the rows; "#" lines are comments).
class TRefFile
{
public:
    explicit TRefFile(const QString& relativePath)
    {
        const QList<QByteArray> lines = ReadFileBytes(TestDataPath(relativePath)).split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (!line.startsWith('@')) {
                continue;
            }
            const QList<QByteArray> head = line.mid(1).split(' ');
            TRefBlock block;
            block.rows = head.value(1).toInt();
            block.cols = head.value(2).toInt();
            for (int r = 0; r < block.rows; ++r) {
                const QList<QByteArray> cells = lines.value(i + 1 + r).simplified().split(' ');
                for (int c = 0; c < block.cols; ++c) {
                    block.values.push_back(cells.value(c).toDouble());
                }
            }
            m_blocks.insert(QString::fromLatin1(head.value(0)), block);
            i += block.rows;
        }
    }

    bool Has(const QString& name) const { return m_blocks.contains(name); }
    const TRefBlock& Block(const QString& name) const
    {
        static const TRefBlock empty;
        const auto found = m_blocks.constFind(name);
        if (found == m_blocks.constEnd()) {
            ADD_FAILURE() << "no reference block " << name.toStdString();
            return empty;
        }
        return *found;
    }
    QStringList Names() const { return m_blocks.keys(); }

private:
    QMap<QString, TRefBlock> m_blocks;
};
