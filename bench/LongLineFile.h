// SPDX-License-Identifier: MIT
// The one-line file the long-line benchmarks open: no study, so the window stops at the Text Data.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

/// Writes a file that cannot be a study: "*title" and one line of words, quotes and braces of `bytes` bytes.
inline bool WriteOneLongLine(const QString& fileName, qint64 bytes)
{
    QByteArray text = "*title ";
    text.reserve(bytes + 64);
    while (text.size() < bytes) {
        text += "word, \"quoted\" {brace} ";
    }
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}
