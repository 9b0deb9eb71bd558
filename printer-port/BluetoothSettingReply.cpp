/*
 * Interprets the printer's replies to Bluetooth setting commands. SettingReadReply is fed bytes as
 * they arrive and answers once the command's echo, a value and the closing zero are there, while
 * judgeSettingWriteReply judges the reply it is given in one go.
 */
#include "printer-port/BluetoothSettingReply.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdio>

namespace printerport {

namespace {

// The longest read reply is 22 bytes; a printer that sends far more without one is not heard
// beyond this.
constexpr size_t kReplyCapacity = 256;

size_t find(const platform::Bytes& bytes, const platform::Bytes& what) {
    auto at = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
    return at == bytes.end() ? std::string::npos : size_t(at - bytes.begin());
}

} // namespace

SettingReadReply::SettingReadReply(uint8_t code) : command_{0x1B, 0x1C, 0x26, 0x52, code} {}

std::optional<SettingAnswer> SettingReadReply::add(const uint8_t* bytes, size_t count) {
    reply_.insert(reply_.end(), bytes, bytes + count);
    size_t p = find(reply_, command_);
    if (p == std::string::npos && reply_.size() > kReplyCapacity) {
        // The command has 5 bytes, so the last 4 may be the beginning of one still arriving.
        reply_.erase(reply_.begin(), reply_.end() - 4);
    }
    if (p == std::string::npos || reply_.size() < p + 7) {
        return std::nullopt;
    }
    // The search skips the value's first byte, so a value of 00 is not mistaken for the closing
    // zero: 00 00 after the command gives the number 0.
    auto end = std::find(reply_.begin() + long(p + 6), reply_.end(), uint8_t(0));
    if (end == reply_.end()) {
        return std::nullopt;
    }
    platform::Bytes value(reply_.begin() + long(p + 5), end);
    if (value[0] == 0x01 || value[0] == 0x00) {
        return SettingAnswer(int(value[0]));
    }
    return SettingAnswer(platform::textOf(value));
}

std::optional<bool> judgeSettingWriteReply(const platform::Bytes& reply) {
    size_t p = find(reply, {0x1B, 0x1C, 0x26});
    if (p == std::string::npos || reply.size() < p + 4) {
        return std::nullopt;
    }
    uint8_t answer = reply[p + 3];
    if (answer != 0x30 && answer != 0x31 && answer != 0x32) {
        char line[40];
        std::snprintf(line, sizeof line, "Unknown response 0x%02x", answer);
        platform::log(line);
    }
    // 0x30 alone means success; an unknown answer is logged and counts as a refusal.
    return answer == 0x30;
}

} // namespace printerport
