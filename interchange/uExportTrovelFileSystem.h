// SPDX-License-Identifier: MIT
// Trovel matrix datasets: a ".##h" header (stamp, dimensions, title, labels) and a ".##d" file of cells.
#pragma once

#include "core/uResult.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

/// Five 16-bit words copied into the header unchanged.
using TTrovelStamp = std::array<quint16, 5>;

/// Asks the user a Yes/No question; true means Yes.
using TConfirmOverwrite = std::function<bool(const QString& question)>;

/// The stamp the exports write: year, month, day, day of the week (1 Sunday .. 7 Saturday) and 2.
TTrovelStamp TrovelDateStamp(const QDate& date);

/// Reads a cell text as single precision: C locale, characters 0..32 around it allowed, a leading "+"
/// allowed. A text that is not a decimal number gives 0.0; a number beyond single precision is an error.
TResult<float> TrovelCellValue(const QString& text);

/// The title as the header's one-byte length field can hold it: its UTF-8 bytes, or, for a title longer than
/// 255 bytes, the longest run of its whole characters that fits in 255 bytes (the cut is logged).
QByteArray TrovelTitleBytes(const QString& title);

/// The header file's bytes. Lists count as present when they hold at least one label. A title longer than
/// 255 bytes is cut (TrovelTitleBytes). Fails when a list holds more than 32767 labels or a label is longer
/// than 32767 bytes. Texts are written as UTF-8.
TResult<QByteArray> TrovelHeaderBytes(const TTrovelStamp& stamp, quint8 typeCode, const QString& title,
                                      const QStringList& rowLabels, const QStringList& colLabels,
                                      const QStringList& levelLabels);

/// Writes Dir + BaseName + ".##h" and, when Cells is not empty, Dir + BaseName + ".##d" (one little-endian
/// single per cell, in the order given). An existing header file is replaced only after ConfirmOverwrite
/// says yes to "<Dir><BaseName>.##h already exists. Do you wish to overwrite ?"; no declines and writes
/// nothing. Every cell is converted before anything is written, and each file is written beside its target
/// and renamed over it, so a failure leaves the old files whole. An empty Cells leaves an existing data
/// file untouched.
TWriteResult WriteTrovelFiles(const QString& dir, const QString& baseName, const TTrovelStamp& stamp,
                              quint8 typeCode, const QString& title, const QStringList& rowLabels,
                              const QStringList& colLabels, const QStringList& levelLabels,
                              const QStringList& cells, const TConfirmOverwrite& confirmOverwrite);
