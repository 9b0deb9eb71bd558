#include "app/DisplayFunctions.h"

#include <glib.h>

#include <array>

namespace {

constexpr int64_t kCursorOff = 0;
// What the display shows for a character its code page lacks.
constexpr uint8_t kSubstitute = 0x80;

using Screen = std::array<uint8_t, DisplayFunctions::kScreenBytes>;

// The second half of the test pattern: double-byte characters on the Asian code pages, the top
// of the single-byte range everywhere else.
void fillPatternTail(Screen& screen, int64_t codePage) {
    auto doubleBytes = [&](uint8_t lead, uint8_t first) {
        for (size_t i = 0; i < 10; ++i) {
            screen[20 + 2 * i] = lead;
            screen[21 + 2 * i] = uint8_t(first + i);
        }
    };
    switch (codePage) {
    case 10:
        doubleBytes(0x88, 0xA0);
        break;
    case 11:
    case 13:
        doubleBytes(0xB0, 0xA1);
        break;
    case 12:
        doubleBytes(0xA4, 0x40);
        break;
    default:
        for (size_t i = 0; i < 20; ++i) {
            screen[20 + i] = uint8_t(0xA0 + i);
        }
    }
}

Screen testPattern(int64_t codePage) {
    Screen screen{0x2D, 0x20, 0x20, 0x20, 0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                  0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E, 0x20, 0x20, 0x20, 0x2D};
    fillPatternTail(screen, codePage);
    return screen;
}

// Latin-1 from UTF-8: characters up to U+00FF are their own byte; anything else, and bytes that
// are not UTF-8, become the substitute. Text beyond one screen is dropped.
Screen latin1Screen(const std::string& text) {
    Screen screen{};
    const char* p = text.data();
    const char* end = p + text.size();
    for (size_t out = 0; p < end && out < screen.size(); ++out) {
        gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == gunichar(-1) || c == gunichar(-2)) {
            screen[out] = kSubstitute;
            ++p;
            continue;
        }
        screen[out] = c <= 0xFF ? uint8_t(c) : kSubstitute;
        p = g_utf8_next_char(p);
    }
    return screen;
}

void homeWithCursorOff(ISDCBBuilder& builder) {
    builder.appendCursorMode(kCursorOff);
    builder.appendSpecifiedPosition(1, 1);
}

} // namespace

void DisplayFunctions::appendDisplayCharacterSet(ISDCBBuilder& builder, int64_t international,
                                                 int64_t codePage) {
    homeWithCursorOff(builder);
    builder.appendInternational(international);
    builder.appendCodePage(codePage);
    Screen pattern = testPattern(codePage);
    builder.appendBytes(pattern.data(), pattern.size());
}

void DisplayFunctions::appendDisplayText(const std::string& text, ISDCBBuilder& builder) {
    homeWithCursorOff(builder);
    Screen screen = latin1Screen(text);
    builder.appendBytes(screen.data(), screen.size());
}
