#pragma once

#include "platform/ui/Color.h"

namespace payment {

// (1 - f) x colour + f x other for each of red, green, blue and alpha; f is not clamped, so
// values outside 0..1 extrapolate.
inline platform::ui::Color mixedBy(const platform::ui::Color& color, double f,
                                   const platform::ui::Color& other) {
    return color.mix(other, f);
}

} // namespace payment
