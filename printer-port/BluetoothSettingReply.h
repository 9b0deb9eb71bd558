#pragma once

#include "platform/foundation/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace printerport {

// A portable printer's answer to reading one of its Bluetooth settings: the setting's text, or
// the number 0 (the printer lacks the setting) or 1.
using SettingAnswer = std::variant<std::string, int>;

// Gathers the reply to the read command ESC FS & R <code>: the command's echo, then the value's
// bytes up to a NUL. Bytes before the echo are dropped; while no echo has come, only the last
// bytes that could still begin one are kept past 256, so a printer that floods the line costs
// no memory.
class SettingReadReply {
public:
    explicit SettingReadReply(uint8_t code);

    const platform::Bytes& command() const { return command_; }
    // Adds the bytes of one read; the answer once it is whole.
    std::optional<SettingAnswer> add(const uint8_t* bytes, size_t count);

private:
    platform::Bytes command_;
    platform::Bytes reply_;
};

// The reply to a write command, judged on all the bytes gathered: none until ESC FS & and the
// answer byte after it have come; true when the answer is 0x30 (taken), false for any other.
std::optional<bool> judgeSettingWriteReply(const platform::Bytes& reply);

} // namespace printerport
