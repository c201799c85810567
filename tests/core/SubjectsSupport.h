// SPDX-License-Identifier: MIT
// Item and respondent tables for the core's tests, built as a data section builds them.
#pragma once

#include "core/uCommonObjects.h"

#include <QString>
#include <QStringList>

/// Builds a set from a header and rows as a data section does (tokens, then kinds).
inline void FillSubjects(TSubjects& subjects, const QString& header, const QStringList& rows)
{
    const TColumnMap columns = subjects.AddDataHeader(header);
    for (const QString& row : rows) {
        subjects.AddDataRow(row, columns);
    }
    subjects.AssignVariableKinds();
}
