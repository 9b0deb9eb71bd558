#pragma once

#include <optional>
#include <string_view>

namespace payment {

// Checks of what a merchant types for a customer: e-mail addresses and stray white space.
class ZUDInputStringValidator {
public:
    using Text = std::optional<std::string_view>;

    // The whole text must be one address: a second line, before or after it, is refused.
    static bool emailAddressIsValid(Text address);
    // Spaces, tabs and the other horizontal spaces, anywhere; line breaks do not count.
    static bool containsSpacesInsideString(Text text);
};

} // namespace payment
