/*
 * Picks firmware and dip-switch values out of raw printer replies, and the model name and version
 * out of the firmware text. The parsers report a position and length inside the caller's bytes
 * instead of copying, returning 0 when a whole value is found and -1 otherwise. The text functions
 * then work on the firmware value as a string.
 */
#include "printer-port/FirmwareInfo.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace printerport {

namespace {

// The first LF NUL at or after `from`, wholly inside the bytes.
bool findTerminator(const uint8_t* bytes, size_t length, size_t from, size_t& at) {
    for (size_t i = from; i + 1 < length; ++i) {
        if (bytes[i] == 0x0A && bytes[i + 1] == 0x00) {
            at = i;
            return true;
        }
    }
    return false;
}

bool isDipMarker(const uint8_t* p) {
    return p[0] == 0x1B && p[1] == 0x23 && p[2] == 0x2C && (p[3] == '1' || p[3] == '2');
}

size_t findCaseInsensitive(const std::string& text, const std::string& what) {
    // Adding on the left, not subtracting on the right, keeps the unsigned sizes from wrapping
    // when the text is shorter than what is sought.
    for (size_t i = 0; i + what.size() <= text.size(); ++i) {
        bool same = true;
        for (size_t j = 0; j < what.size() && same; ++j) {
            same = std::tolower(uint8_t(text[i + j])) == std::tolower(uint8_t(what[j]));
        }
        if (same) {
            return i;
        }
    }
    return std::string::npos;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// Seven bytes are the marker's four, one of text and LF NUL: with 'A' as the text, start is 4 and
// count 1. A marker whose terminator has not come gives -1 and leaves start and count unchanged.
int parseFirmwareInfo(const uint8_t* bytes, size_t length, size_t& start, size_t& count) {
    if (bytes == nullptr || length < 7) {
        return -1;
    }
    for (size_t p = 0; p + 7 <= length; ++p) {
        if (std::memcmp(bytes + p, "\x1B\x23\x2A\x2C", 4) != 0) {
            continue;
        }
        size_t end = 0;
        if (!findTerminator(bytes, length, p + 4, end)) {
            return -1;
        }
        start = p + 4;
        count = end - start;
        return 0;
    }
    return -1;
}

int parseDipSwitchInfo(const uint8_t* bytes, size_t length, size_t& start, size_t& count) {
    if (bytes == nullptr || length < 6) {
        return -1;
    }
    for (size_t p = 0; p + 6 <= length; ++p) {
        if (!isDipMarker(bytes + p)) {
            continue;
        }
        size_t end = 0;
        if (!findTerminator(bytes, length, p + 3, end)) {
            return -1;
        }
        // The value starts at the marker's last byte, so the channel digit '1' or '2' is its first
        // character.
        start = p + 3;
        count = end - start;
        return 0;
    }
    return -1;
}

// Walks through all finished blocks and lets a later one for the channel replace an earlier one;
// an unfinished block at the end does not spoil what was found.
int parseLatestDipSwitchInfo(const uint8_t* bytes, size_t length, char channel, size_t& start,
                             size_t& count) {
    int result = -1;
    size_t from = 0;
    size_t s = 0;
    size_t c = 0;
    while (from < length && parseDipSwitchInfo(bytes + from, length - from, s, c) == 0) {
        if (bytes[from + s] == uint8_t(channel)) {
            start = from + s;
            count = c;
            result = 0;
        }
        // s counts from `from`, and the 2 steps over LF NUL. After a first block with s 3 and c 2
        // the search resumes at 7, so an equal second block starts at 10.
        from += s + c + 2;
    }
    return result;
}

std::optional<std::string> modelNameFromFirmwareText(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    if (startsWith(*text, "TSP100LAN")) {
        return *text;
    }
    if (startsWith(*text, "S7")) {
        return std::string("SP700");
    }
    size_t ver = findCaseInsensitive(*text, "Ver");
    if (ver == std::string::npos) {
        return std::nullopt;
    }
    // "ABCVer2.1" gives "ABC"; a space before "Ver" would be kept.
    return text->substr(0, ver);
}

std::optional<std::string> firmwareVersionFromFirmwareText(const std::optional<std::string>& text) {
    if (!text || startsWith(*text, "TSP100LAN")) {
        return std::nullopt;
    }
    if (startsWith(*text, "S7")) {
        bool longPrefix =
            startsWith(*text, "S7J1") || startsWith(*text, "S7T1") || startsWith(*text, "S7KR");
        // The four-character prefixes go as a whole, so that their last character is not read as
        // part of the version: "S7J13.0" gives "3.0", as does "S73.0".
        return text->substr(longPrefix ? 4 : 2);
    }
    size_t ver = findCaseInsensitive(*text, "Ver");
    if (ver == std::string::npos || ver + 3 >= text->size()) {
        return std::nullopt;
    }
    // Digits and dots are taken up to the first other character: "ABCVer2.1b" gives "2.1". "Ver"
    // with neither after it gives none.
    size_t end = ver + 3;
    while (end < text->size() && (std::isdigit(uint8_t((*text)[end])) || (*text)[end] == '.')) {
        ++end;
    }
    if (end == ver + 3) {
        return std::nullopt;
    }
    return text->substr(ver + 3, end - ver - 3);
}

// strtod reads the leading number, so "2.1.3" gives 2.1; a missing version and text without a
// number at its start both give 0.
double firmwareVersionNumber(const std::optional<std::string>& version) {
    return version ? std::strtod(version->c_str(), nullptr) : 0.0;
}

} // namespace printerport
