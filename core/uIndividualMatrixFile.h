// SPDX-License-Identifier: MIT
// The individual proximity matrix files that Save All Matrices writes, one per respondent: their names and
// their bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TRespPiles;
class tsmat;

/// \brief What every individual proximity matrix file of one Save All Matrices shares: the data's title, the
/// header row and the items' labels, as the bytes they are written as.
struct TIndividualFileParts
{
    TIndividualFileParts(const QString& title, const QStringList& itemLabels);
    /// The label of item index (0-based); empty for an item without one.
    QByteArray Label(int index) const { return index < Labels.size() ? Labels.at(index) : QByteArray(); }

    QByteArray Title;
    QByteArray HeaderRow;
    QList<QByteArray> Labels;
};

/// A respondent ID becomes part of a file name: it may name no other folder (no slash, backslash or "..")
/// and hold no control character; an empty ID names no file.
bool IsSafeFileNamePart(const QString& part);

/// Makes in text (its memory reused) the file of one respondent's individual proximity matrix: title,
/// dimensions, then the matrix under the items' labels, cells "%6.3f" ("na" when missing), rows ended by
/// CR LF, two empty lines at the end. The text is UTF-8.
void MakeIndividualMatrixFile(const TIndividualFileParts& parts, const QString& respondentID,
                              const tsmat& matrix, QByteArray& text);
/// The same for the matrix of a respondent's block; false when the block has no matrix.
bool MakeIndividualMatrixFile(const TIndividualFileParts& parts, const TRespPiles& block, QByteArray& text);
