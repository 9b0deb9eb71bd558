/*
 * Opens a port by name, picks the transport that will drive it, and passes each later call on to
 * that transport through the handle. OpenPort is the only maker of handles here and never returns
 * one without a transport, so the other functions use `h.state` unchecked. Status calls go through
 * a local level 2 record that is then converted to the caller's level. Closing destroys the
 * transport together with its handle.
 */
#include "printer-port/NativePort.h"

#include "printer-port/PortableTcpTransport.h"
#include "printer-port/StatusDecoding.h"
#include "printer-port/TcpTransport.h"

#include <algorithm>
#include <cctype>

namespace printerport {

namespace {

// `rfind` with position 0 can match only at the very start. Mixed case such as "Tcp:" is refused.
bool isTcpName(const std::string& name) {
    return name.rfind("tcp:", 0) == 0 || name.rfind("TCP:", 0) == 0;
}

// The lambda takes `unsigned char` because `tolower` is undefined for negative values, which a
// plain `char` may hold.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    size_t from = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone has no first character to keep, and `substr` would throw on `npos`.
    if (from == std::string::npos) {
        return "";
    }
    return text.substr(from, text.find_last_not_of(" \t\r\n") - from + 1);
}

// Fills a local record first, so a failed call leaves the caller's record untouched.
template <typename Fill> bool fillThenConvert(StatusRecord out, Fill fill) {
    OnyxPrinterStatus_2 status;
    if (!fill(status)) {
        return false;
    }
    ConvertPrinterStatus(status, out);
    return true;
}

} // namespace

// Splits at "|", "," or ";" and rejoins the remaining tokens with ";". For example "a, Mini|b"
// gives "a;b" with `portable` set, as the keywords match in any case.
CleanedSettings cleanPortSettings(const std::string& portSettings) {
    CleanedSettings cleaned;
    size_t from = 0;
    bool first = true;
    // The bound is inclusive so that a trailing separator still yields its last, empty token: "a;"
    // stays "a;".
    while (from <= portSettings.size()) {
        size_t to = portSettings.find_first_of("|,;", from);
        // When no separator is left, `to` is `npos` and the count is huge; `substr` cuts it at the
        // end of the text.
        std::string token = trimmed(portSettings.substr(from, to - from));
        if (lower(token) == "mini" || lower(token) == "portable") {
            cleaned.portable = true;
        } else {
            // Empty tokens keep their place, which is why `first` is tracked apart from the text:
            // ";b" stays ";b", whereas testing for empty settings would drop the separator.
            cleaned.settings += (first ? "" : ";") + token;
            first = false;
        }
        if (to == std::string::npos) {
            break;
        }
        from = to + 1;
    }
    return cleaned;
}

std::unique_ptr<PortHandle> OpenPort(const std::string& portName, const std::string& portSettings,
                                     uint32_t ioTimeoutMillis, uint32_t emulation) {
    if (!isTcpName(portName)) {
        return nullptr;
    }
    auto handle = std::make_unique<PortHandle>();
    CleanedSettings cleaned = cleanPortSettings(portSettings);
    if (cleaned.portable) {
        handle->type = NativePortPortableTCP;
        handle->state = PortableTcpTransport::open(portName, cleaned.settings, ioTimeoutMillis);
    } else {
        handle->type = NativePortTCP;
        // A standard printer gets the settings exactly as the caller wrote them, not the rejoined
        // text.
        handle->state = TcpTransport::open(portName, portSettings, ioTimeoutMillis, emulation);
    }
    if (!handle->state) {
        return nullptr;
    }
    return handle;
}

bool ClosePort(std::unique_ptr<PortHandle>& handle) {
    if (!handle) {
        return false;
    }
    // Resetting also clears the caller's pointer, so a second close returns false.
    handle.reset();
    return true;
}

bool ReadPort(PortHandle& h, uint8_t* buffer, uint32_t size, uint32_t& count) {
    return h.state->read(buffer, size, count);
}

bool WritePort(PortHandle& h, const uint8_t* buffer, uint32_t size, uint32_t& count) {
    return h.state->write(buffer, size, count);
}

bool GetOnlineStatus(PortHandle& h, bool& online) {
    return h.state->getOnlineStatus(online);
}

bool GetParsedStatusEx(PortHandle& h, StatusRecord status) {
    return fillThenConvert(status, [&](auto& s) { return h.state->getParsedStatus(s); });
}

bool BeginCheckedBlockEx(PortHandle& h, StatusRecord status) {
    return fillThenConvert(status, [&](auto& s) { return h.state->beginCheckedBlock(s); });
}

bool EndCheckedBlockEx(PortHandle& h, StatusRecord status) {
    return fillThenConvert(status, [&](auto& s) { return h.state->endCheckedBlock(s); });
}

bool RetrieveFirmwareInformation(PortHandle& h) {
    return h.state->retrieveFirmwareInformation();
}

bool RetrieveDipSwitchInformation(PortHandle& h) {
    return h.state->retrieveDipSwitchInformation();
}

std::optional<std::string> GetFirmwareInformation(const PortHandle& h) {
    return h.state->firmwareInformation();
}

std::optional<std::string> GetDipSwitchInformation(const PortHandle& h, int channel) {
    return h.state->dipSwitchInformation(channel);
}

int32_t retrieveButtonSecurityTimeout(PortHandle& h) {
    return h.state->retrieveButtonSecurityTimeout();
}

uint32_t GetEndCheckedBlockTimeoutMillis(const PortHandle& h) {
    return h.state->endCheckedBlockTimeoutMillis();
}

void SetEndCheckedBlockTimeoutMillis(PortHandle& h, uint32_t millis) {
    h.state->setEndCheckedBlockTimeoutMillis(millis);
}

bool IsUSBSharing(const PortHandle& h) {
    return h.state->isUSBSharing();
}

bool IsDKAirCash(const PortHandle& h) {
    return h.state->isDKAirCash();
}

} // namespace printerport
