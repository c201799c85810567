// SPDX-License-Identifier: MIT
// Small attribute tables for the map's panels and dialogs.
#pragma once

#include "core/uCommonObjects.h"

#include <QString>
#include <QStringList>

#include <memory>

/// A subject set from a header line and data rows, with the kinds the readers assign.
inline std::unique_ptr<TSubjects> MakeSubjectTable(const QString& header, const QStringList& rows)
{
    auto subjects = std::make_unique<TSubjects>();
    subjects->AddDataHeader(header);
    for (const QString& row : rows) {
        subjects->AddDataRow(row);
    }
    subjects->AssignVariableKinds();
    return subjects;
}
