#pragma once

#include "payment/NRVUIElements/NRVButton.h"

#include <memory>

namespace payment {

// Named looks, 0 to 8; any other value gives a button without colours.
using KLVButtonStyle = unsigned;

// The package's tappable button: a style fixes its colours per state, font, corners and border.
class KLVButton : public NRVButton {
public:
    KLVButton() = default;
    static std::shared_ptr<KLVButton> buttonWithStyle(KLVButtonStyle style);

    KLVButtonStyle style() const { return style_; }
    void setStyle(KLVButtonStyle style);

private:
    KLVButtonStyle style_ = 0;
};

} // namespace payment
