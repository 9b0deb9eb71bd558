#pragma once

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"

#include <optional>

namespace payment {

// A text shadow: colour (none for a style without one), offset and blur radius.
struct KelvoShadow {
    std::optional<platform::ui::Color> color;
    platform::ui::Size offset;
    double blurRadius = 0;

    static KelvoShadow kelvoShadowWithColor(std::optional<platform::ui::Color> color,
                                            platform::ui::Size offset);
    // Offset (0, -1).
    static KelvoShadow kelvoShadowWithColor(std::optional<platform::ui::Color> color);
    static KelvoShadow kelvoShadowForStyle(KLVColorStyle style);
};

// The label shadow shortcut: offset (0, 1), note the sign differs from the factories above.
void klv_setDefaultShadowWithColor(platform::ui::Label& label, const platform::ui::Color& color);
void klv_setDefaultShadow(platform::ui::Label& label);

} // namespace payment
