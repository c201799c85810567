// SPDX-License-Identifier: MIT
#include "core/uAttributeFilter.h"

#include "core/uCommonObjects.h"

#include <QSet>

namespace {

/// Values compare with the letters A to Z lower-cased, nothing else.
QString FilterKey(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + 32);
        }
    }
    return result;
}

} // namespace

bool TAttributeFilter::AllChecked() const
{
    for (const TFilterAttribute& attribute : Attributes) {
        if (!attribute.Checked) {
            return false;
        }
        for (const auto& value : attribute.Values) {
            if (!value.second) {
                return false;
            }
        }
    }
    return true;
}

bool TAttributeFilter::NoneChecked() const
{
    for (const TFilterAttribute& attribute : Attributes) {
        if (attribute.Checked) {
            return false;
        }
        for (const auto& value : attribute.Values) {
            if (value.second) {
                return false;
            }
        }
    }
    return true;
}

bool TAttributeFilter::SomeAttributeChecked() const
{
    for (const TFilterAttribute& attribute : Attributes) {
        if (attribute.Checked) {
            return true;
        }
    }
    return false;
}

void TAttributeFilter::Apply(TSubjects& subjects) const
{
    if (AllChecked()) {
        subjects.EnableAll(true);
        return;
    }
    if (NoneChecked()) {
        subjects.EnableAll(false);
        return;
    }
    const bool someAttribute = SomeAttributeChecked();
    // Per attribute: its column and its ticked values, lower-cased once.
    struct TTicked
    {
        int Column = -1;
        QSet<QString> Values;
    };
    std::vector<TTicked> ticked;
    for (const TFilterAttribute& attribute : Attributes) {
        TTicked entry;
        entry.Column = subjects.Variables().IndexOf(attribute.Name);
        for (const auto& value : attribute.Values) {
            if (value.second) {
                entry.Values.insert(FilterKey(value.first));
            }
        }
        if (!entry.Values.isEmpty()) {
            ticked.push_back(std::move(entry));
        }
    }
    const int keyColumn = subjects.Variables().IndexOfKind(vkKey);
    const TStringMatrix& data = subjects.Data();
    std::vector<bool> pass(data.RowCount(), false);
    for (int row = 0; row < data.RowCount(); ++row) {
        const QString id = keyColumn >= 0 ? data.GetCell(keyColumn, row) : QString();
        if (id.isEmpty()) {
            continue;
        }
        if (Logic == TFilterLogic::Or) {
            bool any = someAttribute;
            for (const TTicked& entry : ticked) {
                if (any) {
                    break;
                }
                any = entry.Column >= 0 && entry.Values.contains(FilterKey(data.GetCell(entry.Column, row)));
            }
            pass[row] = any;
        } else {
            bool all = true;
            for (const TTicked& entry : ticked) {
                if (entry.Column < 0 || !entry.Values.contains(FilterKey(data.GetCell(entry.Column, row)))) {
                    all = false;
                    break;
                }
            }
            pass[row] = all;
        }
    }
    for (int row = 0; row < data.RowCount(); ++row) {
        subjects.SetEnabled(row, pass[row]);
    }
}
