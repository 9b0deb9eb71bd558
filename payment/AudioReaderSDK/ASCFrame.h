#pragma once

#include "platform/foundation/Result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace payment {

// Framing of the audio reader's link: 0xAC, a kind byte, then for commands and responses the
// type (or response code), sub-command (or status), a 16-bit big-endian length, the data and a
// CRC of everything before it, high byte first. A SYN is just 0xAC 0x11.
namespace ascframe {

inline constexpr uint8_t kStart = 0xAC;
inline constexpr uint8_t kKindCommand = 0x01;
inline constexpr uint8_t kKindSyn = 0x11;
inline constexpr size_t kHeaderSize = 6;
inline constexpr size_t kOverhead = 8;
// The modem plays a frame from one buffer of 512 bytes' worth of samples.
inline constexpr size_t kMaxCommandData = 504;
// The largest data field a response header may announce.
inline constexpr size_t kMaxResponseData = 518;
inline constexpr uint8_t kToggleSet = 0x80;

} // namespace ascframe

// A command frame ready to write: `typeAndToggle` is the command type OR-ed with the toggle.
// Data over 504 bytes would not fit the modem's output: an error of code -9.
platform::Result<std::vector<uint8_t>> buildCommandFrame(uint8_t typeAndToggle, uint8_t subCommand,
                                                         const uint8_t* data, size_t length);

// A response frame as the reader sends it (for stand-ins of the reader): status 0 is success.
std::vector<uint8_t> buildResponseFrame(uint8_t status, const std::vector<uint8_t>& data);

} // namespace payment
