#pragma once

#include "platform/ui/Label.h"

namespace payment {

// A label whose wrapping width follows its own width: asked for its fitting size, a multi-line
// label wraps at the width it has now.
class KLVMultilineLabel : public platform::ui::Label {
public:
    double preferredMaxLayoutWidth() const { return bounds().width(); }
    platform::ui::Size sizeThatFits(platform::ui::Size available) const override;
};

} // namespace payment
