#pragma once

#include "payment/model/KLVJSAccountDetails.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughTypes.h"
#include "payment/screens/KLVWalkthroughImages.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

inline constexpr double KLVWalkthroughStateConfigurationIconSizeLarge = 260;
inline constexpr double KLVWalkthroughStateConfigurationIconSizeSmall = 220;

// What the walkthrough screen shows in one state: icon, message, up to two action buttons
// (element 0 the primary) and which bar buttons show. A fresh one is empty.
class KLVWalkthroughStateConfiguration {
public:
    using Ptr = std::shared_ptr<KLVWalkthroughStateConfiguration>;

    bool showsCancelButton = false;
    bool showsCableButton = false;
    platform::ui::Image::Ptr icon;
    std::string userMessage;
    std::vector<unsigned> buttonActions;
    // The short picture name the icon was loaded by (what tests and logs read).
    std::string iconName;

    // The package text titling an action in a state; none for no action.
    static std::optional<std::string> defaultLocalizedTitleForAction(unsigned action,
                                                                     unsigned state);
    // The key window is wider than 320 points.
    static bool isLargeWindow();
    static std::optional<platform::URL> supportPhoneURL();
    // Where the merchant's account details come from: the logged-in merchant's by default.
    using AccountDetailsSource = std::function<std::shared_ptr<KLVJSAccountDetails>()>;
    static void setAccountDetailsSource(AccountDetailsSource source);
    // "" when the merchant's account has none.
    static std::string supportPhoneNumber();
};

} // namespace payment
