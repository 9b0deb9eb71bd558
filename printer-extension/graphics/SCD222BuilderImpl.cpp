/*
 * Builds the byte stream for a character display of two lines of 20 columns. Each method appends
 * one complete command through the inherited append helpers, so the display acts on them in call
 * order, and no method here reads back what was sent. Positions and cursor modes outside their
 * range fall back to a default, while most other numbers are sent as their low byte.
 */
#include "printer-extension/graphics/SCD222BuilderImpl.h"

#include "printer-extension/graphics/SDCBBitmapConverter.h"

void SCD222BuilderImpl::appendBackSpace() {
    appendByte(0x08);
}

void SCD222BuilderImpl::appendHorizontalTab() {
    appendByte(0x09);
}

void SCD222BuilderImpl::appendLineFeed() {
    appendByte(0x0A);
}

void SCD222BuilderImpl::appendCarriageReturn() {
    appendByte(0x0D);
}

// The picture fills the whole screen and is sent column by column from the left, each column as
// bytes of 8 dots from top to bottom.
void SCD222BuilderImpl::appendBitmap(cairo_surface_t* image, bool diffusion) {
    SDCBBitmapConverter converter(image, diffusion, kBitmapWidth, kBitmapHeight);
    if (converter.width() == 0) {
        return; // no usable image: nothing to show, rather than a blank screen
    }
    appendData({0x1B, 0x20});
    for (int64_t x = 0; x < kBitmapWidth; ++x) {
        for (int64_t y = 0; y < kBitmapHeight; y += 8) {
            // Bits are inverted, so a black pixel clears its bit: black at k = 0 and k = 3 turns
            // 0xFF into 0x6F.
            uint8_t byte = 0xFF;
            for (int k = 0; k < 8; ++k) {
                if (converter.isPixelBlack(x, y + k)) {
                    byte = static_cast<uint8_t>(byte & ~(0x80 >> k));
                }
            }
            appendByte(byte);
        }
    }
}

void SCD222BuilderImpl::appendInternational(int64_t type) {
    appendData({0x1B, 0x52, static_cast<uint8_t>(type)});
}

// Shares its two leading bytes with appendInternational, and only the offset 0x30 tells them
// apart: type 2 is sent as 0x32 here and as 0x02 there.
void SCD222BuilderImpl::appendCodePage(int64_t type) {
    appendData({0x1B, 0x52, static_cast<uint8_t>(0x30 + type)});
}

void SCD222BuilderImpl::appendDeleteToEndOfLine() {
    appendData({0x1B, 0x5B, 0x30, 0x4B});
}

void SCD222BuilderImpl::appendClearScreen() {
    appendData({0x1B, 0x5B, 0x32, 0x4A});
}

void SCD222BuilderImpl::appendHomePosition() {
    appendData({0x1B, 0x5B, 0x48, 0x27});
}

void SCD222BuilderImpl::appendTurnOn(bool on) {
    appendData({0x1B, 0x5B, static_cast<uint8_t>(on ? 1 : 0), 0x50});
}

// Out-of-range values go to 1, not to the nearest edge, so column 21 becomes 1. The line is sent
// before the column, both as plain binary bytes: x = 5, y = 2 gives 0x02 0x3B 0x05.
void SCD222BuilderImpl::appendSpecifiedPosition(int32_t x, int32_t y) {
    uint8_t column = x >= 1 && x <= 20 ? static_cast<uint8_t>(x) : 1;
    uint8_t line = y >= 1 && y <= 2 ? static_cast<uint8_t>(y) : 1;
    appendData({0x1B, 0x5B, line, 0x3B, column, 0x48});
}

// Any mode other than 1 or 2 is sent as 0.
void SCD222BuilderImpl::appendCursorMode(int64_t mode) {
    uint8_t value = mode == 1 || mode == 2 ? static_cast<uint8_t>(mode) : 0;
    appendData({0x1B, 0x5C, 0x3F, 0x4C, 0x43, value});
}

void SCD222BuilderImpl::appendContrastMode(int64_t contrast) {
    appendData({0x1B, 0x5C, 0x3F, 0x4C, 0x44, static_cast<uint8_t>(contrast), 0x03});
}

void SCD222BuilderImpl::appendUserDefinedCharacter(int32_t index, int32_t code,
                                                   const std::array<uint8_t, 16>& font) {
    appendData({0x1B, 0x5C, 0x3F, 0x4C, 0x57, 0x01, 0x3B, static_cast<uint8_t>(index), 0x3B,
                static_cast<uint8_t>(code), 0x3B});
    // With code 0 the command ends after its header and the font is not sent.
    if (code != 0) {
        appendBytes(font.data(), font.size());
    }
}

void SCD222BuilderImpl::appendUserDefinedDbcsCharacter(int32_t index, int32_t code,
                                                       const std::array<uint8_t, 32>& font) {
    // The code goes high byte first, so 0x8140 is sent as 0x81 0x40. The 0x02 marks the 32-byte
    // font, where the 16-byte form sends 0x01.
    appendData({0x1B, 0x5C, 0x3F, 0x4C, 0x57, 0x02, 0x3B, static_cast<uint8_t>(index), 0x3B,
                static_cast<uint8_t>(code / 256), static_cast<uint8_t>(code % 256), 0x3B});
    if (code != 0) {
        appendBytes(font.data(), font.size());
    }
}
