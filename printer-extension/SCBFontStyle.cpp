/*
 * Appends the font selection, either as an argument byte or as the command letter itself,
 * depending on the language. The graphic and mobile forms append nothing.
 */
#include "printer-extension/SCBFontStyle.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

namespace {
// These are raw bytes, not ASCII digits; a type of 2 or more also gives 0x00, which is font A.
constexpr std::array<uint8_t, 2> kFontNumbers = {0x00, 0x01};
// The letter alone picks the font, so no argument follows it.
constexpr std::array<uint8_t, 2> kDotImpactFontCommands = {'M', 'P'};
} // namespace

void SCBFontStyle::appendOnyx(platform::Bytes& commands, uint64_t type) {
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeRS, 'F',
                                   SCBEncoding::lookUp(kFontNumbers, type)});
}

void SCBFontStyle::appendOnyxGraphic(platform::Bytes&, uint64_t) {}

void SCBFontStyle::appendEscPos(platform::Bytes& commands, uint64_t type) {
    SCBEncoding::append(commands,
                        {SCBControlCodeESC, 'M', SCBEncoding::lookUp(kFontNumbers, type)});
}

void SCBFontStyle::appendEscPosMobile(platform::Bytes&, uint64_t) {}

void SCBFontStyle::appendOnyxDotImpact(platform::Bytes& commands, uint64_t type) {
    SCBEncoding::append(commands,
                        {SCBControlCodeESC, SCBEncoding::lookUp(kDotImpactFontCommands, type)});
}
