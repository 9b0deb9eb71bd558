/*
 * Makes JSON fit for logs by building a masked copy and leaving the input untouched. The copy is
 * made recursively: an object member is masked by its name, and where the name is harmless its
 * value is searched in turn, down to single strings with long digit runs.
 */
#include "payment/webservice/SecretMask.h"

#include "payment/webservice/JsonText.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace payment {

bool isSecretKey(std::string_view name) {
    static constexpr std::array<std::string_view, 13> parts{
        "password", "passwd", "token", "secret", "cvv", "cvc",           "card",
        "track",    "otp",    "pin",   "iban",   "key", "authentication"};
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // "pan" has to match the whole name, since as a part it would also hit "company". The listed
    // parts match anywhere and in any case, so "cardNumber" and "accessToken" are both masked.
    return lower == "pan" || std::any_of(parts.begin(), parts.end(), [&](std::string_view part) {
               return lower.find(part) != std::string::npos;
           });
}

namespace {

// A run of this many digits may be a card number, whatever key it stands under.
constexpr size_t cardDigits = 12;

bool holdsDigitRun(const std::string& text) {
    size_t run = 0;
    for (unsigned char c : text) {
        // Any other character starts the count again, so twelve digits must stand side by side.
        run = std::isdigit(c) ? run + 1 : 0;
        if (run >= cardDigits) {
            return true;
        }
    }
    return false;
}

Json masked(const Json& json) {
    if (json.is_string() && holdsDigitRun(json.get_ref<const std::string&>())) {
        return std::string(secretMask);
    }
    if (json.is_object()) {
        Json out = Json::object();
        for (const auto& [name, value] : json.items()) {
            // A secret name masks its whole value, even an object or array, without looking
            // inside.
            out[name] = isSecretKey(name) ? Json(std::string(secretMask)) : masked(value);
        }
        return out;
    }
    if (json.is_array()) {
        Json out = Json::array();
        for (const auto& member : json) {
            out.push_back(masked(member));
        }
        return out;
    }
    return json;
}

} // namespace

std::string maskedText(const Json& json) {
    return jsonText(masked(json));
}

} // namespace payment
