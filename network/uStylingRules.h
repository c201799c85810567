// SPDX-License-Identifier: MIT
// Rules of the map's attribute dialogs: the offered attributes, the default colour, shape and size of each
// category, the node size entry and the texts that follow a choice.
#pragma once

#include "network/DGraphs.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class TSubjects;

/// Categories of an attribute in list order, each with the value a dialog gives it (first the category's
/// text, second a colour, a shape code, a size or an enabled flag 1 or 0); the map applies them by text.
using TCategoryList = std::vector<std::pair<QString, qint64>>;

/// The first item of the styling and enabling dialogs: one value for the selected nodes (all when none is).
inline const QString AllSelectedNodes = QStringLiteral("All/Selected nodes");
/// The second item of the enabling dialog: one state for every node that is not selected.
inline const QString AllExceptSelectedNodes = QStringLiteral("All - except selected nodes");
/// The first item of the attribute clustering dialog.
inline const QString AllAttributes = QStringLiteral("All attributes");

/// The variables of the table in order, without the one named "enabled" (any case).
QStringList StylingAttributes(const TSubjects& subjects);
/// The variables of the table in order, without system variables (names beginning with "_") and without
/// "enabled" (any case).
QStringList ClusteringAttributes(const TSubjects& subjects);

/// The sixteen colours of the colour grid, row by row: black, maroon, green, olive, navy, purple, teal,
/// silver, gray, red, lime, yellow, blue, fuchsia, aqua, white.
extern const std::array<TColor, 16> StandardColors;
/// The colours categories 0 to 15 start with: black, red, blue, maroon, yellow, aqua, green, fuchsia, lime,
/// purple, gray, navy, teal, olive, silver, white.
extern const std::array<TColor, 16> CategoryColors;
/// A colour whose red, green and blue are each one of 0, 63, 127, 191, 255, drawn from a random whole number
/// 0..4 each (the draw is passed in so that tests can fix it).
TColor RandomCategoryColor(const std::function<int(int bound)>& draw);
/// Category i's starting colour: the table's for i up to 15, else a random one.
TColor DefaultCategoryColor(int index, const std::function<int(int bound)>& draw);
/// Category i's starting shape: i mod 6 (Rectangle, Circle, Diamond, Triangle, InvTriangle, Ellipse).
std::uint8_t DefaultCategoryShape(int index);
/// The sizes categories take in turn when their attribute is not numeric.
inline constexpr std::array<int, 7> DefaultSizeTable{10, 15, 20, 25, 30, 40, 50};

/// \brief The starting size of one category and the text shown and returned for it.
struct TCategorySize
{
    QString Text;
    int Size = 0;
};
/// Starting sizes of an attribute's distinct values (in their order). Numeric attributes with at least two
/// different numbers are scaled linearly from 10 (smallest) to 50 (largest), rounded half to even; a value
/// that is no number shows as "na" and, like a number of 1e37 or more, gets 10. Otherwise category i gets
/// entry i mod 7 of the default size table.
std::vector<TCategorySize> DefaultCategorySizes(const QStringList& values, bool numeric);

/// Node sizes are pixel heights in this range.
inline constexpr int MinNodeSize = 4;
inline constexpr int MaxNodeSize = 1000;
/// The size a size dialog falls back to.
inline constexpr int FallbackNodeSize = 11;
/// "Enter integer number between <low> and <high>": the answer to a number OK cannot take.
QString IntegerRangeMessage(int low, int high);
/// A whole number written in decimal digits (an optional sign, blanks around it allowed); nothing for an
/// empty text, other characters or a number beyond the int range.
std::optional<int> ReadInteger(const QString& text);
/// Typing in a number edit: the characters 32 to 47 and above 57 are refused (digits and control characters
/// pass).
bool IsRefusedNumberKey(char32_t character);

/// The shape of a shape button from its object name: searched for "Rectangle", "Circle", "Diamond",
/// "InvTriangle", "Triangle", "Ellipse" in that order (so "tbInvTriangle" is 4); 0 when none is found.
std::uint8_t ShapeFromButtonName(const QString& name);
/// The object names of the six shape buttons, by shape code.
extern const std::array<const char*, 6> ShapeButtonNames;

/// "Click OK to use "<attribute>" attribute values as labels."
QString LabelingInfoText(const QString& attribute);
/// "Click OK to run attribute-based clustering for All attributes." or, for a variable,
/// "Click OK to run attribute-based clustering for attribute "<name>"."
QString ClusteringInfoText(const QString& item);
/// The clustering methods, numbered from 1: "Single link", "Complete link", "Average link".
extern const std::array<const char*, 3> ClusteringMethods;
/// The explanation of method 1..3; empty for any other number.
QString ClusteringMethodExplanation(int method);
