/*
 * Turns a product's colour class into a colour or a pattern picture, and a colour back into its
 * class. The three tables share the order of kTable, where the entry at index i belongs to class i
 * + 1. Each is built on first use and then kept, so the returned references stay valid.
 */
#include "payment/catalogue/ProductColors.h"

#include "payment/model/JsonAccess.h"

#include <array>

namespace payment::catalogue {

namespace {

struct Entry {
    int red;
    int green;
    int blue;
};

// The position is the class number: reordering or inserting entries changes the colour of products
// that already carry a class.
constexpr std::array<Entry, 12> kTable{{{228, 0, 102},
                                        {137, 0, 57},
                                        {181, 0, 23},
                                        {242, 128, 25},
                                        {208, 220, 27},
                                        {123, 189, 49},
                                        {11, 87, 42},
                                        {20, 154, 138},
                                        {34, 31, 127},
                                        {82, 25, 126},
                                        {102, 102, 102},
                                        {163, 163, 163}}};

std::vector<PatternColor> patterns(const std::string& prefix) {
    std::vector<PatternColor> table;
    for (size_t i = 0; i < kTable.size(); ++i) {
        // Picture names count from 1 like the classes, so index 0 gives "gradient-pattern-1" with
        // the colour 228, 0, 102.
        table.push_back({prefix + std::to_string(i + 1), ProductColors::colors()[i]});
    }
    return table;
}

// The entry of a class: none for 0 (grey), the last for anything beyond the table.
template <class T>
std::optional<T> entryFor(const std::vector<T>& table, std::optional<long long> colorClass) {
    // A missing class is treated as 0.
    long long value = colorClass.value_or(0);
    if (value == 0) {
        return std::nullopt;
    }
    // The unsigned conversion lets one comparison catch both ends: class 12 gives index 11, the
    // last entry; class 13 gives 12, and class -1 a huge index, and both fall back to the last
    // entry. The table must not be empty.
    auto index = static_cast<unsigned long long>(value - 1);
    return index < table.size() ? table[index] : table.back();
}

} // namespace

const std::vector<platform::ui::Color>& ProductColors::colors() {
    static const std::vector<platform::ui::Color> table = [] {
        std::vector<platform::ui::Color> made;
        for (const Entry& entry : kTable) {
            made.push_back(colorWithRGB(entry.red, entry.green, entry.blue));
        }
        return made;
    }();
    return table;
}

const std::vector<PatternColor>& ProductColors::gradientPatternColors() {
    static const std::vector<PatternColor> table = patterns("gradient-pattern-");
    return table;
}

const std::vector<PatternColor>& ProductColors::smallGradientPatternColors() {
    static const std::vector<PatternColor> table = patterns("gradient-pattern-small-");
    return table;
}

// The fallback colour answers class 0 or no class; any other class gets a colour of the table.
platform::ui::Color ProductColors::iconicColor(std::optional<long long> colorClass) {
    return entryFor(colors(), colorClass).value_or(platform::ui::Color::gray());
}

PatternColor ProductColors::iconicGradientPatternColor(std::optional<long long> colorClass) {
    return entryFor(gradientPatternColors(), colorClass)
        .value_or(PatternColor{std::nullopt, platform::ui::Color::gray()});
}

PatternColor ProductColors::iconicSmallGradientPatternColor(std::optional<long long> colorClass) {
    return entryFor(smallGradientPatternColors(), colorClass)
        .value_or(PatternColor{std::nullopt, platform::ui::Color::gray()});
}

unsigned ProductColors::colorClassForBaseColor(const std::optional<platform::ui::Color>& color) {
    if (!color) {
        return 0;
    }
    const auto& table = colors();
    // Compares for exact equality and returns the first match, so the colour 137, 0, 57 at index 1
    // gives class 2.
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == *color) {
            return static_cast<unsigned>(i + 1);
        }
    }
    return 0;
}

} // namespace payment::catalogue
