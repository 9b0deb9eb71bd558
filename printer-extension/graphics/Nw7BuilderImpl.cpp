/*
 * Encodes NW-7 data as a string of wide and narrow elements and hands it on for drawing. A
 * character's position in the character list is also its index in the mask table, so the two must
 * stay in the same order.
 */
#include "printer-extension/graphics/Nw7BuilderImpl.h"

#include "printer-extension/graphics/ModuleWidths.h"

#include <string_view>

namespace {

constexpr std::string_view kCharacters = "0123456789-$:/.+ABCD";
// Seven elements per character, bar first; 1 marks a wide element.
constexpr uint8_t kWide[20] = {0x03, 0x06, 0x09, 0x60, 0x12, 0x42, 0x21, 0x24, 0x30, 0x48,
                               0x0C, 0x18, 0x45, 0x51, 0x54, 0x15, 0x1A, 0x29, 0x0B, 0x0E};

} // namespace

std::optional<std::string> Nw7BuilderImpl::createElementString(const platform::Bytes& data) {
    std::string elements;
    for (uint8_t byte : data) {
        // Lower-case a to d count as the capital start and stop characters.
        char c = byte >= 'a' && byte <= 'd' ? static_cast<char>(byte - 'a' + 'A')
                                            : static_cast<char>(byte);
        size_t index = kCharacters.find(c);
        if (index == std::string_view::npos) {
            return std::nullopt;
        }
        moduleWidths::appendWideNarrow(elements, kWide[index], 7);
        // Seven elements begin and end with a bar, so a narrow space must separate characters; one
        // also follows the last.
        elements += 'n';
    }
    return elements;
}

void Nw7BuilderImpl::createImage(const platform::Bytes& data, uint64_t width) {
    if (data.empty()) {
        return;
    }
    moduleWidths::WideNarrow widths = moduleWidths::codabarAndCode39(width);
    drawWideNarrow(createElementString(data), widths.wide, widths.narrow, data);
}
