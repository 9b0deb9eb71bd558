#include "platform/foundation/OutsideText.h"

#include <glib.h>

#include <cstdio>
#include <utility>

namespace platform {

namespace {

// Enough to recognise a value; the rest is only counted.
constexpr size_t kShownBytes = 200;

// "\x1B" for a byte, "\u2028" for a character.
std::string hexEscape(char kind, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "\\%c%0*X", kind, kind == 'x' ? 2 : 4, value);
    return text;
}

// Characters a console or an editor takes as a line break, or that turn the text after them
// around.
bool isInvisibleControl(gunichar c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::string escapedAscii(unsigned char c) {
    switch (c) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    case '\\':
        return "\\\\";
    case '"':
        return "\\\"";
    default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
        return hexEscape('x', c);
    }
    return std::string(1, char(c));
}

// The escaped form of the character at the start of `text`, and how many bytes it took.
std::pair<std::string, size_t> nextCharacter(std::string_view text) {
    auto first = static_cast<unsigned char>(text.front());
    if (first < 0x80) {
        return {escapedAscii(first), 1};
    }
    gunichar c = g_utf8_get_char_validated(text.data(), gssize(text.size()));
    if (c == gunichar(-1) || c == gunichar(-2)) {
        return {hexEscape('x', first), 1};
    }
    size_t length = size_t(g_unichar_to_utf8(c, nullptr));
    if (isInvisibleControl(c)) {
        return {hexEscape('u', c), length};
    }
    return {std::string(text.substr(0, length)), length};
}

// The escaped start of `outside`, and whether it was cut there.
std::pair<std::string, bool> escapedStart(std::string_view outside) {
    std::string shown;
    size_t used = 0;
    while (used < outside.size()) {
        auto [escaped, length] = nextCharacter(outside.substr(used));
        if (used + length > kShownBytes) {
            return {shown, true};
        }
        shown += escaped;
        used += length;
    }
    return {shown, false};
}

std::string lengthNote(std::string_view outside) {
    return " (" + std::to_string(outside.size()) + " bytes)";
}

} // namespace

std::string quotedForConsole(std::string_view outside) {
    auto [shown, cut] = escapedStart(outside);
    if (cut) {
        return "\"" + shown + "...\"" + lengthNote(outside);
    }
    return "\"" + shown + "\"";
}

std::string escapedForConsole(std::string_view outside) {
    auto [shown, cut] = escapedStart(outside);
    return cut ? shown + "..." + lengthNote(outside) : shown;
}

} // namespace platform
