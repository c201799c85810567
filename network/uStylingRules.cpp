// SPDX-License-Identifier: MIT
// Rules of the map's attribute dialogs: offered attributes, category defaults, size entry, information texts.
#include "network/uStylingRules.h"

#include "core/uCommonObjects.h"
#include "core/utvec.h"

#include <cmath>
#include <cstdlib>

namespace {

bool IsEnabledVariable(const QString& name)
{
    // The name is matched in any case, so "Enabled" and "ENABLED" both match. Both attribute lists
    // leave that variable out.
    return name.toLower() == QLatin1String("enabled");
}

/// A cell read as a decimal number in the C locale (the data files write numbers with a point); nothing for a
/// text that is not one number as a whole.
std::optional<double> ReadDecimal(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    // An empty or all-blank cell counts as no number.
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(bytes.constData(), &end);
    // strtod must consume every byte, so "12abc" stops after "12" and is refused. "inf", "nan" and
    // an overflowing "1e999" give values that are not finite and are also refused.
    if (end != bytes.constData() + bytes.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

QStringList StylingAttributes(const TSubjects& subjects)
{
    QStringList names;
    for (const QString& name : subjects.GetVariableNames()) {
        if (!IsEnabledVariable(name)) {
            names.append(name);
        }
    }
    return names;
}

QStringList ClusteringAttributes(const TSubjects& subjects)
{
    QStringList names;
    for (const QString& name : subjects.GetVariableNames()) {
        // Only a leading underscore marks a system variable; "a_b" stays in the list.
        if (!IsEnabledVariable(name) && !name.startsWith(QLatin1Char('_'))) {
            names.append(name);
        }
    }
    return names;
}

const std::array<TColor, 16> StandardColors{0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                            0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                            0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

const std::array<TColor, 16> CategoryColors{0x000000, 0x0000FF, 0xFF0000, 0x000080, 0x00FFFF, 0xFFFF00,
                                            0x008000, 0xFF00FF, 0x00FF00, 0x800080, 0x808080, 0x800000,
                                            0x808000, 0x008080, 0xC0C0C0, 0xFFFFFF};

TColor RandomCategoryColor(const std::function<int(int bound)>& draw)
{
    TColor color = 0;
    for (int channel = 0; channel < 3; ++channel) {
        // A draw of 0..4 times 64, less one: -1 (taken as 0), 63, 127, 191, 255.
        const int level = std::max(0, draw(5) * 64 - 1);
        // The first draw fills the lowest byte. For example, draws 0, 2 and 4 give 0 | 127<<8 |
        // 255<<16 = 0xFF7F00.
        color |= TColor(level) << (8 * channel);
    }
    return color;
}

TColor DefaultCategoryColor(int index, const std::function<int(int bound)>& draw)
{
    // A negative index also gets a random colour.
    if (index >= 0 && index < int(CategoryColors.size())) {
        return CategoryColors[std::size_t(index)];
    }
    return RandomCategoryColor(draw);
}

std::uint8_t DefaultCategoryShape(int index)
{
    // For a non-negative index the codes cycle through six values: index 7 gives 1 and index 12
    // gives 0.
    return std::uint8_t(index % 6);
}

std::vector<TCategorySize> DefaultCategorySizes(const QStringList& values, bool numeric)
{
    std::vector<TCategorySize> sizes;
    sizes.reserve(std::size_t(values.size()));
    std::vector<std::optional<double>> numbers;
    for (const QString& value : values) {
        TCategorySize size{value, 0};
        std::optional<double> number;
        if (numeric) {
            number = ReadDecimal(value);
            if (!number) {
                // An unreadable value shows as "na" only when the attribute is numeric. Otherwise
                // every category keeps its own text.
                size.Text = QStringLiteral("na");
            } else if (*number >= MissingThreshold) {
                // A readable number at or above MissingThreshold keeps its text but counts as
                // missing. It takes no part in the range and gets the first table size.
                number.reset();
            }
        }
        numbers.push_back(number);
        sizes.push_back(size);
    }
    std::optional<double> smallest;
    std::optional<double> largest;
    for (const std::optional<double>& number : numbers) {
        if (number) {
            // The smallest and largest are both set from the first number found, so the largest
            // exists whenever the smallest does.
            smallest = smallest ? std::min(*smallest, *number) : *number;
            largest = largest ? std::max(*largest, *number) : *number;
        }
    }
    // Scaling needs two different numbers. A single number, or numbers that are all equal, fall
    // back to cycling the table, which also avoids dividing by zero.
    const bool scaled = numeric && smallest && *largest > *smallest;
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        if (!scaled) {
            // Category i takes entry i mod 7, so index 8 gets 15.
            sizes[index].Size = DefaultSizeTable[index % DefaultSizeTable.size()];
        } else if (!numbers[index]) {
            sizes[index].Size = DefaultSizeTable[0];
        } else {
            // With numbers 2, 3 and 4, the value 3 gives (3−2)·40/2 + 10 = 30. nearbyint uses the
            // current rounding mode, half to even by default, so 12.5 becomes 12.
            const double size = (*numbers[index] - *smallest) * 40.0 / (*largest - *smallest) + 10.0;
            sizes[index].Size = int(std::nearbyint(size));
        }
    }
    return sizes;
}

QString IntegerRangeMessage(int low, int high)
{
    return QStringLiteral("Enter integer number between %1 and %2").arg(low).arg(high);
}

std::optional<int> ReadInteger(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // toInt fails for empty text, any stray character, or a value outside the int range. No check
    // against the node size limits is made here.
    const int value = trimmed.toInt(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

bool IsRefusedNumberKey(char32_t character)
{
    // Control characters 0–31 and digits 48–57 pass. Space, '-', '.' and every character above 57
    // are refused, so no sign or decimal point can be typed.
    return (character >= 32 && character <= 47) || character > 57;
}

const std::array<const char*, 6> ShapeButtonNames{"tbRectangle", "tbCircle",      "tbDiamond",
                                                  "tbTriangle",  "tbInvTriangle", "tbEllipse"};

std::uint8_t ShapeFromButtonName(const QString& name)
{
    // "InvTriangle" before "Triangle": the name of the inverted triangle's button holds both.
    struct TShapeWord
    {
        const char* word;
        std::uint8_t shape;
    };
    static constexpr TShapeWord Words[] = {{"Rectangle", Rectangle}, {"Circle", Circle},
                                           {"Diamond", Diamond},     {"InvTriangle", InvTriangle},
                                           {"Triangle", Triangle},   {"Ellipse", Ellipse}};
    for (const TShapeWord& word : Words) {
        // The search is case-sensitive, so a name such as "tbcircle" matches nothing and gives
        // Rectangle.
        if (name.contains(QLatin1String(word.word))) {
            return word.shape;
        }
    }
    return Rectangle;
}

QString LabelingInfoText(const QString& attribute)
{
    return QStringLiteral("Click OK to use \"%1\" attribute values as labels.").arg(attribute);
}

QString ClusteringInfoText(const QString& item)
{
    // The item is compared exactly, with case, against the first dialog item.
    if (item == AllAttributes) {
        return QStringLiteral("Click OK to run attribute-based clustering for All attributes.");
    }
    return QStringLiteral("Click OK to run attribute-based clustering for attribute \"%1\".").arg(item);
}

const std::array<const char*, 3> ClusteringMethods{"Single link", "Complete link", "Average link"};

QString ClusteringMethodExplanation(int method)
{
    // Method numbers follow ClusteringMethods from 1, so its entry 0, "Single link", is method 1.
    switch (method) {
    case 1:
        return QStringLiteral(
            "The distance between two clusters is defined as the shortest distance from any "
            "member of one cluster to any member of the other cluster.");
    case 2:
        return QStringLiteral(
            "The distance between two clusters is defined as the longest distance between any "
            "member of one cluster and any member of the other cluster.");
    case 3:
        return QStringLiteral(
            "Recommended. The distance between two clusters is defined as the average distance "
            "between the members of the two clusters.");
    default:
        return QString();
    }
}
