/*
 * Reads and changes a printer's Bluetooth settings by exchanging commands over a port. Opening
 * obtains the port; loading then asks for each setting in turn, notes which ones the printer
 * supports and, if wanted, copies the answers into the fields. Applying writes only the supported
 * settings, waits for a reply to each, and finally sends the store command. It runs a load of its
 * own when none has been done. Port failures end as false or an empty result.
 */
#include "printer-port/ONYXBluetoothManager.h"

#include "platform/foundation/Log.h"
#include "printer-port/BluetoothSettingReply.h"
#include "printer-port/Stopwatch.h"

#include <iterator>
#include <thread>

namespace printerport {

namespace {

// Each setting read has a stopwatch of its own, while one stopwatch spans all the writes of an
// apply, so there the limit covers the settings together.
constexpr int64_t kLimitSeconds = 10;

enum Code : uint8_t {
    Pin = 0x31,
    DeviceName = 0x32,
    Security = 0x33,
    IOSPortName = 0x34,
    AutoConnect = 0x35,
    Discovery = 0x39,
    Diagnostic = 0x3A,
};
// This is also the order of writing, because `load` fills the supported list in this sequence and
// `apply` walks that list.
const uint8_t readOrder[] = {DeviceName, IOSPortName, AutoConnect, Security,
                             Pin,        Discovery,   Diagnostic};

const std::string nameCharacters =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz;:!?#$%&,.@_-= /*+~^[{(]})|\\";
const std::string pinCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Length is counted in bytes, 16 at most. Characters outside ASCII fail because the allowed sets
// hold none.
bool fits(const std::string& text, size_t least, const std::string& allowed) {
    return text.size() >= least && text.size() <= 16 &&
           text.find_first_not_of(allowed) == std::string::npos;
}

// Puts a seven-byte head before the text, with the length low byte first. Pin with "1234" becomes
// 1B 1C 26 53 31 04 00 31 32 33 34.
platform::Bytes writeCommand(uint8_t code, const std::string& text) {
    platform::Bytes command = platform::bytesOf(text);
    const uint8_t head[] = {
        0x1B, 0x1C, 0x26, 0x53, code, uint8_t(text.size()), uint8_t(text.size() >> 8)};
    command.insert(command.begin(), std::begin(head), std::end(head));
    return command;
}

// Maps a code to its slot in `capabilities_`. Slot 4, pairing permission, has no code here, so it
// keeps its initial 1.
int capabilityOf(uint8_t code) {
    switch (code) {
    case DeviceName:
        return 0;
    case IOSPortName:
        return 1;
    case AutoConnect:
        return 2;
    case Security:
        return 3;
    case Pin:
        return 5;
    case Discovery:
        return 6;
    default:
        return 7;
    }
}

} // namespace

ONYXBluetoothManager::ONYXBluetoothManager(std::string portName)
    : ONYXBluetoothSetting(std::move(portName)) {}

bool ONYXBluetoothManager::open() {
    // A second open keeps the port already held instead of asking for another.
    if (opened_) {
        return true;
    }
    try {
        p_port = SMPort::getPort(portName_, "Portable", 10000);
    } catch (const std::exception&) {
        p_port = nullptr;
    }
    opened_ = p_port != nullptr;
    return opened_;
}

void ONYXBluetoothManager::close() {
    SMPort::releasePort(p_port);
    opened_ = false;
}

// An empty result means there was no port, a port error occurred or time ran out. It differs from
// an answer holding the number 0, which `load` takes as an unsupported setting.
std::optional<ONYXBluetoothManager::Answer>
ONYXBluetoothManager::readSettingWithRequest(uint8_t code) {
    if (!p_port) {
        platform::log("p_port == null");
        return std::nullopt;
    }
    Stopwatch watch;
    SettingReadReply reply(code);
    try {
        if (!sendAll(reply.command(), watch)) {
            return std::nullopt;
        }
    } catch (const PortException& e) {
        platform::log(std::string("writePort failure. ") + e.what());
        return std::nullopt;
    }
    try {
        for (;;) {
            // The time is checked before each read, so a printer that sends nothing, or never
            // finishes its reply, cannot hold the loop forever.
            if (watch.exceeded(kLimitSeconds)) {
                return std::nullopt;
            }
            platform::Bytes chunk(4, 0);
            uint32_t n = p_port->readPort(chunk, 0, 4);
            // The reply object gathers the pieces, so an answer may be spread over several reads.
            if (auto answer = reply.add(chunk.data(), n)) {
                return answer;
            }
        }
    } catch (const PortException& e) {
        platform::log(std::string("readPort failure: ") + e.what());
        return std::nullopt;
    }
}

// Turns the printer's text into field values. For the on/off settings "0" means on, the reverse of
// the usual reading, and the write commands use the same coding.
void ONYXBluetoothManager::take(uint8_t code, const std::string& text) {
    switch (code) {
    case DeviceName:
        setDeviceName(text);
        break;
    case IOSPortName:
        setIOSPortName(text);
        break;
    case AutoConnect:
        autoConnect_ = text == "0";
        break;
    case Security:
        // "3" is PIN code security, held as 2; other texts count as disabled.
        setSecurity(text == "3" ? 2 : 0);
        break;
    case Discovery:
        discoveryPermission_ = text == "0";
        break;
    default:
        bluetoothDiagnosticMode_ = text == "0";
        break;
    }
}

bool ONYXBluetoothManager::loadSettingWithUpdateSetting(bool update) {
    return opened_ && load(update);
}

bool ONYXBluetoothManager::load(bool update) {
    // Starts from an empty list so that repeated loads do not enter a code twice.
    supportedFunctions_ = std::vector<uint8_t>{};
    for (uint8_t code : readOrder) {
        auto answer = readSettingWithRequest(code);
        // One setting without an answer ends the whole load; those already taken keep their new
        // values.
        if (!answer) {
            return false;
        }
        const int* number = std::get_if<int>(&*answer);
        if (number && *number == 0) {
            capabilities_[capabilityOf(code)] = 1;
            continue;
        }
        // The PIN's answer text is not used. An update clears the field instead, so a later
        // `apply` leaves the printer's PIN alone unless the caller sets one.
        if (code == Pin) {
            capabilities_[capabilityOf(code)] = 0;
            supportedFunctions_->push_back(code);
            if (update) {
                setPinCode(std::nullopt);
            }
            continue;
        }
        // A number other than 0 reaches neither branch: the setting stays off the list and its
        // capability is unchanged.
        if (const auto* text = std::get_if<std::string>(&*answer)) {
            capabilities_[capabilityOf(code)] = 0;
            supportedFunctions_->push_back(code);
            if (update) {
                take(code, *text);
            }
        }
    }
    return true;
}

// Security 1 (SSP) has no code of its own in these printers; writing it as "disabled" would
// silently switch security off, so it is refused.
std::optional<platform::Bytes>
ONYXBluetoothManager::writeNumberConfigurationCommandWithRequest(uint8_t code) const {
    auto flag = [](bool on) {
        return std::string(on ? "0" : "1");
    };
    switch (code) {
    case Security:
        if (security_ != 0 && security_ != 2) {
            return std::nullopt;
        }
        return writeCommand(code, security_ == 2 ? "3" : "1");
    case AutoConnect:
        return writeCommand(code, flag(autoConnect_));
    case Discovery:
        return writeCommand(code, flag(discoveryPermission_));
    case Diagnostic:
        return writeCommand(code, flag(bluetoothDiagnosticMode_));
    default:
        return std::nullopt;
    }
}

std::optional<platform::Bytes>
ONYXBluetoothManager::writeStringConfigurationCommandWithRequest(uint8_t code) const {
    std::string text;
    bool valid = false;
    if (code == DeviceName || code == IOSPortName) {
        text = code == DeviceName ? deviceName() : iOSPortName();
        valid = fits(text, 1, nameCharacters);
    } else if (code == Pin) {
        // A PIN that is not set becomes empty text and fails the minimum of four characters.
        text = pinCode().value_or("");
        valid = fits(text, 4, pinCharacters);
    }
    if (!valid) {
        return std::nullopt;
    }
    return writeCommand(code, text);
}

// The port may accept only part of the bytes, so sending resumes at the first unsent one. A send
// that completes late still succeeds, since time is checked only while bytes remain. Port
// exceptions pass to the caller.
bool ONYXBluetoothManager::sendAll(const platform::Bytes& bytes, const Stopwatch& since) {
    uint32_t sent = 0;
    while (sent < bytes.size()) {
        sent += p_port->writePort(bytes, sent, uint32_t(bytes.size()) - sent);
        if (sent < bytes.size() && since.exceeded(kLimitSeconds)) {
            return false;
        }
    }
    return true;
}

bool ONYXBluetoothManager::awaitWriteReply(const Stopwatch& since) {
    platform::Bytes reply;
    for (;;) {
        platform::Bytes chunk(16, 0);
        uint32_t n = p_port->readPort(chunk, 0, 16);
        // Bytes are kept across reads because the verdict may need more than one chunk; each pass
        // judges everything received so far.
        reply.insert(reply.end(), chunk.begin(), chunk.begin() + n);
        if (auto taken = judgeSettingWriteReply(reply)) {
            return *taken;
        }
        if (since.exceeded(kLimitSeconds)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

bool ONYXBluetoothManager::apply() {
    if (!p_port) {
        platform::log("p_port == nil");
        return false;
    }
    // Loading with false finds out what is supported without overwriting the values the caller is
    // about to write.
    if (!opened_ || (!supportedFunctions_ && !load(false))) {
        return false;
    }
    Stopwatch watch;
    bool sentAny = false;
    try {
        for (uint8_t code : *supportedFunctions_) {
            // Without this skip, an unset PIN would yield no command and fail the whole apply.
            if (code == Pin && !pinCode()) {
                platform::log("pincode is nil");
                continue;
            }
            bool text = code == DeviceName || code == IOSPortName || code == Pin;
            auto command = text ? writeStringConfigurationCommandWithRequest(code)
                                : writeNumberConfigurationCommandWithRequest(code);
            // The first failure stops the run before the store command, though earlier settings
            // may already have been accepted.
            if (!command || !sendAll(*command, watch) || !awaitWriteReply(watch)) {
                return false;
            }
            sentAny = true;
        }
        // With nothing written there is nothing to store, and that counts as success.
        if (!sentAny) {
            return true;
        }
        if (!sendAll({0x1B, 0x1C, 0x26, 0x57}, watch)) {
            return false;
        }
        OnyxPrinterStatus_2 status;
        // The status itself is not examined, but a `PortException` raised here still makes the
        // apply fail.
        p_port->getParsedStatus(&status);
        return true;
    } catch (const PortException& e) {
        platform::log(std::string("writePort failure. ") + e.what());
        return false;
    }
}

// The shared part opens the brace, and the last line here closes it.
std::string ONYXBluetoothManager::description() const {
    auto yesNo = [](bool v) {
        return std::string(v ? "YES" : "NO");
    };
    return describeCommon("ONYXBluetoothManager", security_ == 1 ? "SSP" : "PIN Code") +
           "\n  discoveryPermission: " + yesNo(discoveryPermission_) +
           "\n  bluetoothDiagnosticMode: " + yesNo(bluetoothDiagnosticMode_) + "\n}";
}

} // namespace printerport
