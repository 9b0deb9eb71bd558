#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace printerport {

// Finds a complete firmware reply frame (ESC # * , text LF NUL) in received bytes. Returns 0
// and the text's place when found, non-zero while the frame is missing or incomplete.
int parseFirmwareInfo(const uint8_t* bytes, size_t length, size_t& start, size_t& count);

// The same for a dip-switch reply frame (ESC # , channel-digit switch-byte ... LF NUL); the text
// starts with the channel digit.
int parseDipSwitchInfo(const uint8_t* bytes, size_t length, size_t& start, size_t& count);

// The newest complete dip-switch frame of one channel ('1' or '2') in received bytes, so that a
// late or repeated reply to an earlier query is never taken for the answer to this one.
int parseLatestDipSwitchInfo(const uint8_t* bytes, size_t length, char channel, size_t& start,
                             size_t& count);

std::optional<std::string> modelNameFromFirmwareText(const std::optional<std::string>& text);
std::optional<std::string> firmwareVersionFromFirmwareText(const std::optional<std::string>& text);

// A firmware version read as a decimal number (2.4 and the like); 0 when it is none.
double firmwareVersionNumber(const std::optional<std::string>& version);

} // namespace printerport
