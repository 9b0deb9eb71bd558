/*
 * Turns data bytes into the wide and narrow elements of a Code 39 symbol and has the base paint
 * them. createImage gets the dot widths for the width mode, and createElementString looks up each
 * byte between two "*" characters. One refused byte leaves nothing drawn.
 */
#include "printer-extension/graphics/Code39BuilderImpl.h"

#include "printer-extension/graphics/ModuleWidths.h"

#include <string_view>

namespace {

constexpr std::string_view kCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
// Nine elements per character, bar first; 1 marks a wide element.
constexpr uint16_t kWide[44] = {
    0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064, 0x109,
    0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C, 0x04C, 0x01C, 0x103, 0x043,
    0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016, 0x181, 0x0C1, 0x1C0,
    0x091, 0x190, 0x0D0, 0x085, 0x184, 0x0C4, 0x0A8, 0x0A2, 0x08A, 0x02A, 0x094,
};

void appendCharacter(std::string& elements, size_t index) {
    moduleWidths::appendWideNarrow(elements, kWide[index], 9);
    // Nine elements that begin with a bar also end with one, so this narrow space keeps it apart
    // from the next character's first bar.
    elements += 'n';
}

} // namespace

std::optional<std::string> Code39BuilderImpl::createElementString(const platform::Bytes& data) {
    constexpr size_t kStartStop = 43;
    std::string elements;
    appendCharacter(elements, kStartStop);
    for (uint8_t byte : data) {
        size_t index = kCharacters.find(static_cast<char>(byte));
        // Index 43 is "*", which would read as a stop in mid-symbol; lower-case letters are not in
        // the table at all.
        if (index == std::string_view::npos || index == kStartStop) {
            return std::nullopt;
        }
        appendCharacter(elements, index);
    }
    appendCharacter(elements, kStartStop);
    return elements;
}

void Code39BuilderImpl::createImage(const platform::Bytes& data, uint64_t width) {
    if (data.empty()) {
        return;
    }
    moduleWidths::WideNarrow widths = moduleWidths::codabarAndCode39(width);
    drawWideNarrow(createElementString(data), widths.wide, widths.narrow, data);
}
