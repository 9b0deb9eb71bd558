#include "payment/NRVUIElements/ZUDInputStringValidator.h"

#include "payment/model/ServerPattern.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace payment {

namespace {

// Both character lists before the "@" hold a grave accent. Written in ICU's set syntax.
constexpr const char* kEmailPattern =
    R"(^[[:alnum:]!#$%&'*+/=?^_`{|}~-]+(?:\.[[:alnum:]!#$%&'*+/=?^_`{|}~-]+)*@)"
    R"((?:[:alnum:](?:[[:alnum:]-]*[:alnum:])?\.)+[:alnum:]{2,}$)";

} // namespace

bool ZUDInputStringValidator::emailAddressIsValid(Text address) {
    if (!address || address->empty()) {
        return false;
    }
    // Matched with a step limit, so that a long crafted text cannot hold the screen.
    static const std::shared_ptr<const ServerPattern> email = ServerPattern::compile(kEmailPattern);
    return email && email->matchesWhole(*address);
}

bool ZUDInputStringValidator::containsSpacesInsideString(Text text) {
    if (!text) {
        return false;
    }
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text->data(), static_cast<int32_t>(text->size())));
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
        UChar32 c = u.char32At(i);
        if (c == '\t' || u_charType(c) == U_SPACE_SEPARATOR) {
            return true;
        }
    }
    return false;
}

} // namespace payment
