/*
 * Escapes the text byte by byte into a quoted literal, copying other UTF-8 bytes unchanged.
 */
#include "app/JavaScriptStringLiteral.h"

#include <cstdio>

namespace {

std::string unicodeEscape(unsigned code) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", code);
    return buffer;
}

} // namespace

std::string javaScriptStringLiteral(std::string_view text) {
    std::string out = "'";
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\'') {
            out += "\\'";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20) {
            out += unicodeEscape(c);
        } else if (c == 0xE2 && text.substr(i + 1, 1) == "\x80" && i + 2 < text.size() &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            // U+2028 and U+2029 are the three UTF-8 bytes E2 80 A8 and E2 80 A9, so the two bytes
            // after the first are skipped.
            out += unicodeEscape(text[i + 2] == '\xA8' ? 0x2028 : 0x2029);
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += "'";
    return out;
}
