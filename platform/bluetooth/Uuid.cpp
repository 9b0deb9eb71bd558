/*
 * Brings Bluetooth UUIDs into one form so that short and full spellings compare equal. Comparisons
 * go through canonicalUuid, which shortens and uppercases, while fullUuid goes the other way and
 * gives lowercase.
 */
#include "platform/bluetooth/BluetoothTypes.h"

#include <algorithm>
#include <cctype>

namespace platform::bluetooth {

namespace {
constexpr std::string_view kBaseSuffix = "-0000-1000-8000-00805F9B34FB";

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}
} // namespace

std::string canonicalUuid(const std::string& uuid) {
    std::string u = upper(uuid);
    // "000018f0-0000-1000-8000-00805f9b34fb" becomes "18F0", and with "12345678" in front it
    // becomes "12345678". Other text is just uppercased, not checked.
    if (u.size() == 36 && u.compare(8, kBaseSuffix.size(), kBaseSuffix) == 0) {
        std::string shortForm = u.substr(0, 8);
        return shortForm.starts_with("0000") ? shortForm.substr(4) : shortForm;
    }
    return u;
}

std::string fullUuid(const std::string& uuid) {
    std::string c = canonicalUuid(uuid);
    // The two steps build on each other: "18F0" grows to "000018F0", which then gets the suffix.
    if (c.size() == 4) {
        c = "0000" + c;
    }
    if (c.size() == 8) {
        c += kBaseSuffix;
    }
    std::transform(c.begin(), c.end(), c.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return c;
}

bool sameUuid(const std::string& a, const std::string& b) {
    return canonicalUuid(a) == canonicalUuid(b);
}

// An empty list matches nothing; callers that take an empty filter as no filter must test for it
// first.
bool uuidInList(const std::string& uuid, const std::vector<std::string>& list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& other) { return sameUuid(uuid, other); });
}

} // namespace platform::bluetooth
