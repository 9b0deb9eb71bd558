/*
 * Turns printer replies and accessory descriptions into readable values, and keeps one
 * process-wide callback through which the application can supply MAC addresses. The conversions
 * work only on their arguments and answer input that does not fit with an empty result rather than
 * an exception. The callback is the only changing state here; one mutex guards each access to it.
 */
#include "printer-port/Util.h"

#include <cctype>
#include <cstdio>
#include <mutex>
#include <regex>

namespace printerport {

namespace {

// Compiled once, on first use. The separators may be mixed, as in "00:11-22:33:44:55".
const std::regex& macExpression() {
    static const std::regex expression("([0-9A-Fa-f]{2}[:-]){5}([0-9A-Fa-f]{2})");
    return expression;
}

} // namespace

std::string Util::dumpPrinterStatus(const OnyxPrinterStatus_2* s) {
    if (s == nullptr) {
        return "status is NULL\n";
    }
    const std::pair<const char*, uint32_t> fields[] = {
        {"blackMarkError", s->blackMarkError},
        {"compulsionSwitch", s->compulsionSwitch},
        {"coverOpen", s->coverOpen},
        {"cutterError", s->cutterError},
        {"etbAvailable", s->etbAvailable},
        {"etbCounter", s->etbCounter},
        {"headThermistorError", s->headThermistorError},
        {"headUpError", s->headUpError},
        {"mechError", s->mechError},
        {"offline", s->offline},
        {"overTemp", s->overTemp},
        {"pageModeCmdError", s->pageModeCmdError},
        {"peelerPaperPresent", s->peelerPaperPresent},
        {"presenterPaperJamError", s->presenterPaperJamError},
        {"presenterPaperPresent", s->presenterPaperPresent},
        {"presenterState", s->presenterState},
        {"receiptBlackMarkDetection", s->receiptBlackMarkDetection},
        {"receiptPaperEmpty", s->receiptPaperEmpty},
        {"receiptPaperNearEmptyInner", s->receiptPaperNearEmptyInner},
        {"receiptPaperNearEmptyOuter", s->receiptPaperNearEmptyOuter},
        {"receiveBufferOverflow", s->receiveBufferOverflow},
        {"slipBOF", s->slipBOF},
        {"slipCOF", s->slipCOF},
        {"slipPaperPresent", s->slipPaperPresent},
        {"slipTOF", s->slipTOF},
        {"stackerFull", s->stackerFull},
        {"unrecoverableError", s->unrecoverableError},
        {"validationPaperPresent", s->validationPaperPresent},
        {"voltageError", s->voltageError},
    };
    std::string out;
    for (const auto& [name, value] : fields) {
        out += std::string(name) + " = " + std::to_string(value) + "\n";
    }
    char hex[3];
    // The array size caps the reported length, so a rawLength beyond the array reads nothing
    // outside it. Bytes 0x23 and 0x06 print as "2306".
    for (uint32_t i = 0; i < s->rawLength && i < s->raw.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%02x", s->raw[i]);
        out += hex;
    }
    return out + "\n";
}

// An address already written with separators wins and is returned as it stands. Otherwise the 12
// characters after the key are split into pairs: "serialNumber: 001122AABBCC" gives
// "00:11:22:AA:BB:CC".
std::string Util::getMACAddressFromString(const std::string& text) {
    std::smatch match;
    if (std::regex_search(text, match, macExpression())) {
        return match.str(0);
    }
    static const std::string key = "serialNumber: ";
    size_t at = text.find(key);
    // npos is tested first because adding to it would wrap around.
    if (at == std::string::npos || at + key.size() + 12 > text.size()) {
        return "";
    }
    size_t from = at + key.size();
    // A 13th letter or digit means a longer serial number, whose first 12 characters are no
    // address. The cast matters because isalnum is undefined for negative char values.
    if (from + 12 < text.size() && std::isalnum(uint8_t(text[from + 12]))) {
        return "";
    }
    std::string joined;
    for (size_t i = 0; i < 6; ++i) {
        joined += (i ? ":" : "") + text.substr(from + 2 * i, 2);
    }
    // Matching the whole text again rejects characters that are not hex digits, as in
    // "00112233445G".
    return std::regex_match(joined, macExpression()) ? joined : "";
}

// Bit 0 is switch 1: 0x05 in the first block sets DIPSW11 and DIPSW13 to "YES" and DIPSW12 and
// DIPSW14 to DIPSW18 to "NO". A missing or short block gives no table at all, never half of one.
std::optional<DipSwitchTable>
Util::generateDipSwitchInformation(const std::optional<std::vector<platform::Bytes>>& blocks) {
    if (!blocks || blocks->size() < 2 || (*blocks)[0].size() < 2 || (*blocks)[1].size() < 2) {
        return std::nullopt;
    }
    DipSwitchTable table;
    for (int channel = 1; channel <= 2; ++channel) {
        uint8_t bits = (*blocks)[channel - 1][1];
        for (int sw = 1; sw <= 8; ++sw) {
            table["DIPSW" + std::to_string(channel) + std::to_string(sw)] =
                (bits >> (sw - 1)) & 1 ? "YES" : "NO";
        }
    }
    return table;
}

bool Util::isUsbDevice(const std::string& model) {
    static const std::regex usbSpace("(.*)U (.*)");
    return (!model.empty() && model.back() == 'U') || std::regex_search(model, usbSpace);
}

namespace {

std::mutex& sourceMutex() {
    static std::mutex mutex;
    return mutex;
}

Util::MACAddressSource& source() {
    static Util::MACAddressSource installed;
    return installed;
}

} // namespace

void Util::setMACAddressSourceBlock(MACAddressSource block) {
    std::lock_guard lock(sourceMutex());
    source() = std::move(block);
}

bool Util::isSet() {
    std::lock_guard lock(sourceMutex());
    return bool(source());
}

std::optional<std::string>
Util::getMACAddressFromSpecifiedMethod(const platform::accessory::Accessory& accessory) {
    MACAddressSource current;
    {
        // The copy lets the callback run without the lock, so it may itself call
        // setMACAddressSourceBlock, and replacing the source meanwhile does not destroy the one
        // running.
        std::lock_guard lock(sourceMutex());
        current = source();
    }
    if (!current) {
        return std::nullopt;
    }
    return current(accessory);
}

} // namespace printerport
