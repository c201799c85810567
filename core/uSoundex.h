// SPDX-License-Identifier: MIT
// The four-character sound code that groups variant spellings of free-list items.
#pragma once

#include <QString>

#include <cstdint>

/// \brief Sound code of a text: a first character and three digits "0" to "6", packed into one integer
/// with the first character in the lowest byte (so codes compared as signed integers sort by the fourth
/// character first).
///
/// Differs from American Soundex on purpose: only characters with codes 65 to 122 count (others are
/// skipped), the first counted character is kept as it is (upper-cased by AND 0x5F), H and W do not
/// separate equal digits, and the first character's own digit is not remembered. Cost O(length).
/// An empty text, or one without a counted character, gives "0000".
std::int32_t Soundex(const QString& text);

/// The four characters of a code, first character first.
QString SoundexText(std::int32_t code);
