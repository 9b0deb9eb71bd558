#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/host/WebView.h"

#include <optional>
#include <string>
#include <string_view>

namespace payment {

// The merchant's name and address stand where the built-in mandate text has this mark.
inline constexpr const char* kMerchantAddressPlaceholder = "DYNAMIC_NAME_ADDRESS_OF_MERCHANT";

// `text` safe to stand inside HTML: & < > " ' become character references.
std::string escapeHTML(std::string_view text);

// The built-in direct-debit mandate ("ELV_Text.html" of `bundle`, UTF-8) with every mark
// replaced by the escaped merchant address ("" without one); none when it cannot be read.
std::optional<std::string> builtInMandateHTML(const platform::Bundle* bundle,
                                              const std::optional<std::string>& merchantAddress);

// Keeps a legal text where it is: the page loaded from text (with no address of its own) is
// shown, every other navigation is refused.
class ZUDSignatureLegalTextPolicy final : public platform::NavigationDelegate {
public:
    void webViewDecidePolicyForNavigationAction(platform::WebView&,
                                                const platform::NavigationAction& action,
                                                DecisionHandler decisionHandler) override;
};

} // namespace payment
