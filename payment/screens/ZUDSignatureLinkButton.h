#pragma once

#include "platform/ui/Button.h"

namespace payment {

// A text button shown as a link: its title is underlined with a single line in the title's
// colour.
class ZUDSignatureLinkButton : public platform::ui::Button {
public:
    ZUDSignatureLinkButton() : Button(platform::ui::ButtonType::Custom) {}
    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;
};

} // namespace payment
