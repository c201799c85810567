// SPDX-License-Identifier: MIT
// Comma-text splitting and the quoting of IDs, names and values written into data-language text.
#pragma once

#include <QString>
#include <QStringList>

/// The elements of a text by the comma-text rule: characters 1..32 before, between and after elements are
/// skipped; an element in double quotes runs to its closing quote (two quotes inside stand for one); any
/// other element runs to the next comma or character 1..32; a comma at the very end adds one empty element. A
/// NUL character ends the text. Characters above 127 belong to elements.
QStringList SplitCommaText(const QString& text);

/// The text enclosed in double quotes when SplitCommaText finds more than one element in it; otherwise the
/// text itself. Quotes inside are neither doubled nor escaped.
QString QuoteIfNeeded(const QString& text);
