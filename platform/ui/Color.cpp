/*
 * Converts hue, saturation and brightness to RGB by cutting the colour wheel into six sectors.
 */
#include "platform/ui/Color.h"

#include <cmath>

namespace platform::ui {

Color Color::hsb(double hue, double saturation, double brightness, double a) {
    // Negative hues count as 0 and whole turns wrap, so 1 is red like 0. Hue 0.5 gives sector 3
    // with f = 0: cyan at full saturation and brightness.
    double h = std::fmod(std::fmax(hue, 0.0), 1.0) * 6.0;
    int sector = static_cast<int>(h);
    double f = h - sector;
    double v = brightness;
    double p = v * (1 - saturation);
    double q = v * (1 - saturation * f);
    double t = v * (1 - saturation * (1 - f));
    switch (sector) {
    case 0:
        return {v, t, p, a};
    case 1:
        return {q, v, p, a};
    case 2:
        return {p, v, t, a};
    case 3:
        return {p, q, v, a};
    case 4:
        return {t, p, v, a};
    default:
        return {v, p, q, a};
    }
}

} // namespace platform::ui
