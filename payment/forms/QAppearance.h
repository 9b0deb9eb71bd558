#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace payment {

// The look of the form library's cells; one shared instance serves every form.
struct QAppearance {
    platform::ui::Color entryTextColorEnabled = platform::ui::Color::black();
    platform::ui::Color entryTextColorDisabled{0.5, 0.5, 0.5, 1};
    platform::ui::Color labelColorEnabled = platform::ui::Color::black();
    platform::ui::Font labelFont = platform::ui::Font::system(15, platform::ui::FontWeight::Bold);
    platform::ui::Font entryFont = platform::ui::Font::system(15);
    platform::ui::Font valueFont = platform::ui::Font::system(15);

    static QAppearance& defaultAppearance();
};

// Text that failed its checks.
inline platform::ui::Color invalidEntryTextColor() {
    return {255 / 255.0, 68 / 255.0, 68 / 255.0, 1};
}

} // namespace payment
