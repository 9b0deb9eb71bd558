/*
 * Plays a printer's Bluetooth module on the byte stream the printer receives. The callback from
 * interceptor() looks at the unread bytes and passes them to one of two parsers, chosen by the
 * commandMode_ flag: "///" turns it on and the ADDM command turns it off. Replies come from
 * in-memory maps that tests fill and read through the setters and getters. Bytes that belong to
 * neither parser go back as NotMine. The callback and the public accessors take mutex_, while the
 * parsers expect it to be held already.
 */
#include "tools/printer-sim/BluetoothSettingsModule.h"

#include <algorithm>
#include <cstring>

namespace printersim {

namespace {

constexpr const char* kOk = "\r\nOK\r\n";
constexpr const char* kError = "\r\nERROR\r\n";

void append(platform::Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

BluetoothSettingsModule::BluetoothSettingsModule() {
    // Values are kept exactly as a read sends them after the colon, so quote marks belong to the
    // value: AGLN is answered as *AGLN:"Onyx".
    at_ = {{"AILBA", "0012F3AABBCC"},
           {"AGLN", "\"Onyx\""},
           {"ADIPS", "\"Onyx\",1"},
           {"ADDCP", "0"},
           {"ADNRP", "1"},
           {"AGSM", "4"},
           {"AGPM", "2"}};
}

Interceptor BluetoothSettingsModule::interceptor() {
    // The callback captures this, so the module has to outlive its use by the printer.
    return [this](const uint8_t* bytes, size_t length, size_t& used, platform::Bytes& reply) {
        std::lock_guard lock(mutex_);
        if (commandMode_) {
            return atCommand(bytes, length, used, reply);
        }
        if (length >= 3 && std::memcmp(bytes, "///", 3) == 0) {
            commandMode_ = true;
            used = 3;
            return Intercept::Consumed;
        }
        // One or two bytes beginning with a slash may still grow into "///", so the decision waits
        // for the third byte.
        if (bytes[0] == '/' && length < 3) {
            return Intercept::Incomplete;
        }
        return settingsCommand(bytes, length, used, reply);
    };
}

Intercept BluetoothSettingsModule::atCommand(const uint8_t* bytes, size_t length, size_t& used,
                                             platform::Bytes& reply) {
    const uint8_t* end = std::find(bytes, bytes + length, uint8_t('\r'));
    if (end == bytes + length) {
        return Intercept::Incomplete;
    }
    // The carriage return counts as used too: "AT*AGLN?" and its CR take 9 bytes.
    used = size_t(end - bytes) + 1;
    std::string command(bytes, end);
    // Recorded before any check, so commands answered with ERROR show up in atCommands() as well.
    atCommands_.push_back(command);
    if (command.rfind("AT*", 0) != 0) {
        append(reply, kError);
        return Intercept::Consumed;
    }
    std::string body = command.substr(3);
    size_t sign = body.find_first_of("?=");
    // Without "?" or "=", sign is npos and the whole body becomes the name.
    std::string name = body.substr(0, sign);
    if (failing_.count(name) != 0) {
        append(reply, kError);
        return Intercept::Consumed;
    }
    // The failing check comes first, so an ADDM set to fail answers ERROR and leaves the module in
    // command mode.
    if (name == "ADDM") {
        commandMode_ = false;
    } else if (sign != std::string::npos && body[sign] == '?') {
        // A name without a value gets an empty entry here and is answered with nothing after the
        // colon.
        append(reply, "\r\n*" + name + ":" + at_[name]);
    } else if (sign != std::string::npos) {
        std::string value = body.substr(sign + 1);
        // The trailing ",1" of a write is not part of the value: AGLN="Bar",1 stores "Bar" with
        // its quotes.
        if (value.size() >= 2 && value.compare(value.size() - 2, 2, ",1") == 0) {
            value.resize(value.size() - 2);
        }
        at_[name] = value;
    }
    append(reply, kOk);
    // The link drop: the module answers and ends the Bluetooth connection.
    return name == "AMWS" ? Intercept::Hangup : Intercept::Consumed;
}

Intercept BluetoothSettingsModule::settingsCommand(const uint8_t* bytes, size_t length,
                                                   size_t& used, platform::Bytes& reply) {
    static const uint8_t prefix[] = {0x1B, 0x1C, 0x26};
    // Compares just the bytes at hand, so a lone 1B waits as a possible prefix, while 1B 40
    // differs at its second byte and is left to the printer.
    size_t compared = std::min<size_t>(length, 3);
    if (std::memcmp(bytes, prefix, compared) != 0) {
        return Intercept::NotMine;
    }
    if (length < 4) {
        return Intercept::Incomplete;
    }
    if (bytes[3] == 'W') {
        // This form carries no code and gets no reply, so four bytes complete it.
        used = 4;
        stored_ = true;
        settingCommands_.emplace_back(bytes, bytes + 4);
        return Intercept::Consumed;
    }
    if (length < 5) {
        return Intercept::Incomplete;
    }
    uint8_t code = bytes[4];
    if (bytes[3] == 'R') {
        used = 5;
        settingCommands_.emplace_back(bytes, bytes + 5);
        // The reply echoes the code, then the value and a closing 00: an unset code 10 gives 1B 1C
        // 26 52 10 00 00.
        reply = {0x1B, 0x1C, 0x26, 0x52, code};
        auto it = settings_.find(code);
        platform::Bytes value = it == settings_.end() ? platform::Bytes{0x00} : it->second;
        reply.insert(reply.end(), value.begin(), value.end());
        reply.push_back(0x00);
        return Intercept::Consumed;
    }
    if (length < 7) {
        return Intercept::Incomplete;
    }
    // The length is sent low byte first: 05 00 means 5 value bytes and 12 bytes in all.
    size_t textLength = size_t(bytes[5]) | size_t(bytes[6]) << 8;
    if (length < 7 + textLength) {
        return Intercept::Incomplete;
    }
    used = 7 + textLength;
    settingCommands_.emplace_back(bytes, bytes + used);
    auto answer = writeReplies_.find(code);
    uint8_t r = answer == writeReplies_.end() ? 0x30 : answer->second;
    // A scripted reply other than 30 leaves the stored value as it was, though the command is
    // still recorded.
    if (r == 0x30) {
        settings_[code] = platform::Bytes(bytes + 7, bytes + used);
    }
    reply = {0x1B, 0x1C, 0x26, r};
    return Intercept::Consumed;
}

void BluetoothSettingsModule::setAt(const std::string& name, const std::string& value) {
    std::lock_guard lock(mutex_);
    at_[name] = value;
}

void BluetoothSettingsModule::failAt(const std::string& name) {
    std::lock_guard lock(mutex_);
    failing_.insert(name);
}

std::string BluetoothSettingsModule::at(const std::string& name) const {
    std::lock_guard lock(mutex_);
    // Looks the name up with find, so asking for an unknown name returns an empty string without
    // adding an entry.
    auto it = at_.find(name);
    return it == at_.end() ? "" : it->second;
}

std::vector<std::string> BluetoothSettingsModule::atCommands() const {
    std::lock_guard lock(mutex_);
    return atCommands_;
}

bool BluetoothSettingsModule::inCommandMode() const {
    std::lock_guard lock(mutex_);
    return commandMode_;
}

void BluetoothSettingsModule::setSetting(uint8_t code, const platform::Bytes& value) {
    std::lock_guard lock(mutex_);
    settings_[code] = value;
}

void BluetoothSettingsModule::setWriteReply(uint8_t code, uint8_t reply) {
    std::lock_guard lock(mutex_);
    writeReplies_[code] = reply;
}

platform::Bytes BluetoothSettingsModule::setting(uint8_t code) const {
    std::lock_guard lock(mutex_);
    auto it = settings_.find(code);
    return it == settings_.end() ? platform::Bytes{} : it->second;
}

std::vector<platform::Bytes> BluetoothSettingsModule::settingCommands() const {
    std::lock_guard lock(mutex_);
    return settingCommands_;
}

bool BluetoothSettingsModule::stored() const {
    std::lock_guard lock(mutex_);
    return stored_;
}

} // namespace printersim
