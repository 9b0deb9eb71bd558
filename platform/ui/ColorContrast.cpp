/*
 * Measures contrast from weighted linear channels and uses it to find a readable form of a colour.
 * readableOn flattens the wanted colour onto the background, has shareNeeded search towards black
 * and towards white, and takes the smaller change. No state is kept between calls.
 */
#include "platform/ui/ColorContrast.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::ui {

namespace {

double linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The least share of `toward` mixed into `wanted` that reaches `minimum`; none when even the
// whole of it does not.
std::optional<double> shareNeeded(const Color& wanted, const Color& toward, const Color& background,
                                  double minimum) {
    if (contrastRatio(toward, background) < minimum) {
        return std::nullopt;
    }
    double low = 0;
    double high = 1;
    // Twenty halvings narrow the share to about a millionth. The high end starts at a share known
    // to pass and moves only to shares that pass, so it is the end to return.
    for (int step = 0; step < 20; ++step) {
        double mid = (low + high) / 2;
        (contrastRatio(wanted.mix(toward, mid), background) >= minimum ? high : low) = mid;
    }
    return high;
}

} // namespace

double relativeLuminance(const Color& c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrastRatio(const Color& a, const Color& b) {
    double la = relativeLuminance(a);
    double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color composite(const Color& over, const Color& under) {
    Color result = under.mix(over, over.a);
    result.a = 1;
    return result;
}

Color readableOn(const Color& wanted, const Color& background, double minimum) {
    Color opaque = composite(wanted, background);
    if (contrastRatio(opaque, background) >= minimum) {
        // The colour goes back as given, alpha included; the returns below give an opaque one.
        return wanted;
    }
    auto darker = shareNeeded(opaque, Color::black(), background, minimum);
    auto lighter = shareNeeded(opaque, Color::whiteColor(), background, minimum);
    if (darker && (!lighter || *darker <= *lighter)) {
        return opaque.mix(Color::black(), *darker);
    }
    if (lighter) {
        return opaque.mix(Color::whiteColor(), *lighter);
    }
    // Neither end reaches the minimum, so the one with more contrast is used; black wins a tie.
    return contrastRatio(Color::black(), background) >=
                   contrastRatio(Color::whiteColor(), background)
               ? Color::black()
               : Color::whiteColor();
}

} // namespace platform::ui
