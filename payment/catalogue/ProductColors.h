#pragma once

#include "platform/ui/Color.h"

#include <optional>
#include <string>
#include <vector>

namespace payment::catalogue {

// A colour drawn from a repeated picture, or the plain colour when there is none.
struct PatternColor {
    std::optional<std::string> imageName;
    platform::ui::Color color;
    bool operator==(const PatternColor&) const = default;
};

// The twelve colour classes of products, built once per process.
class ProductColors {
public:
    static const std::vector<platform::ui::Color>& colors();
    static const std::vector<PatternColor>& gradientPatternColors();
    static const std::vector<PatternColor>& smallGradientPatternColors();
    // 0 is grey; 1 to 12 their entries; anything else the last entry.
    static platform::ui::Color iconicColor(std::optional<long long> colorClass);
    static PatternColor iconicGradientPatternColor(std::optional<long long> colorClass);
    static PatternColor iconicSmallGradientPatternColor(std::optional<long long> colorClass);
    // The class of a colour of the table; 0 for none or a colour not in it.
    static unsigned colorClassForBaseColor(const std::optional<platform::ui::Color>& color);
};

} // namespace payment::catalogue
