#pragma once

#include "platform/ui/Color.h"

namespace platform::ui {

// The contrast of text on a background as desktop accessibility guidelines measure it: from the
// relative luminance of the sRGB colours, 1:1 (none) to 21:1 (black on white).
double relativeLuminance(const Color& c);
double contrastRatio(const Color& a, const Color& b);

// `over` painted on `under`, which is taken as opaque.
Color composite(const Color& over, const Color& under);

// The least darkened or lightened form of `wanted` that reads at `minimum` contrast on the
// opaque `background`; `wanted` itself when it already does.
Color readableOn(const Color& wanted, const Color& background, double minimum = 4.5);

} // namespace platform::ui
