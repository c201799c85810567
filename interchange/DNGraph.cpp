// SPDX-License-Identifier: MIT
// DyNetML networks: the Boolean of a graph; the rest are views defined in the header.
#include "interchange/DNGraph.h"

TResult<bool> TDyNetGraph::Directed() const
{
    const QString text = Get("IsDirected");
    if (text.isEmpty()) {
        return false;
    }
    bool isNumber = false;
    const double number = text.toDouble(&isNumber); // QString::toDouble always uses the C locale
    if (isNumber) {
        return number != 0.0;
    }
    const QString key = text.toLower();
    if (key == QLatin1String("true")) {
        return true;
    }
    if (key == QLatin1String("false")) {
        return false;
    }
    return TResult<bool>::Failure(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

void TDyNetGraph::SetDirected(bool value) const
{
    Set("IsDirected", value ? QStringLiteral("True") : QStringLiteral("False"));
}
