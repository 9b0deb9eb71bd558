/*
 * Turns the text answers of a Bluetooth module into typed settings. The functions keep no state,
 * and each gives none for a missing or unexpected answer, so callers can tell an unknown setting
 * from one that is off.
 */
#include "printer-port/AtSettingAnswers.h"

namespace printerport {

namespace {

// The text between the first two double quotes; none without them.
std::optional<std::string> quoted(const std::string& text) {
    size_t open = text.find('"');
    // A missing first quote is passed on as npos, so one check covers both. X:"ab",1 has its
    // quotes at 2 and 5 and gives the two characters ab.
    size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    return text.substr(open + 1, close - open - 1);
}

std::string withoutLineEnds(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

bool startsWith(const std::optional<std::string>& answer, const char* prefix) {
    return answer && answer->rfind(prefix, 0) == 0;
}

} // namespace

std::optional<std::string> quotedSetting(const std::optional<std::string>& answer,
                                         const std::string& title) {
    if (!answer || answer->rfind(title, 0) != 0) {
        return std::nullopt;
    }
    return quoted(*answer);
}

std::optional<bool> autoConnectSetting(const std::optional<std::string>& profile,
                                       const std::optional<std::string>& peers) {
    if (!profile || !peers) {
        return std::nullopt;
    }
    std::string p = withoutLineEnds(*profile);
    std::string n = withoutLineEnds(*peers);
    // On and off each need both answers to agree; a mixed pair, such as 0 with 0, gives none.
    if (p == "*ADDCP:0" && n == "*ADNRP:1") {
        return true;
    }
    if (p == "*ADDCP:255" && n == "*ADNRP:0") {
        return false;
    }
    return std::nullopt;
}

std::optional<int32_t> securitySetting(const std::optional<std::string>& answer) {
    // The whole answer has to match, and an empty optional equals no text, so a missing answer
    // falls through to none.
    if (answer == "*AGSM:1") {
        return 0;
    }
    if (answer == "*AGSM:4") {
        return 1;
    }
    if (answer == "*AGSM:2") {
        return 2;
    }
    return std::nullopt;
}

std::optional<bool> pairingPermissionSetting(const std::optional<std::string>& answer) {
    // Only the beginning is compared, so line ends after the digit do no harm here.
    if (startsWith(answer, "*AGPM:2")) {
        return true;
    }
    if (startsWith(answer, "*AGPM:1")) {
        return false;
    }
    return std::nullopt;
}

std::optional<std::string> portNameSettingTail(const std::optional<std::string>& answer) {
    static const std::string title = "*ADIPS:";
    if (!answer || answer->rfind(title, 0) != 0) {
        return std::nullopt;
    }
    // Without a carriage return the count becomes huge and substr simply runs to the end. The
    // title holds none, so a found position is never smaller than its size.
    std::string setting = answer->substr(title.size(), answer->find('\r') - title.size());
    size_t first = setting.find('"');
    size_t second = first == std::string::npos ? first : setting.find('"', first + 1);
    if (second == std::string::npos) {
        return std::nullopt;
    }
    // The rest after the closing quote is kept with its comma: *ADIPS:"A",1,2 gives ,1,2.
    return setting.substr(second + 1);
}

} // namespace printerport
