/*
 * Builds the command that prints a stored logo in the form each language expects. The number is
 * clamped first, and variants that carry a size look it up in small tables indexed by SCBLogoSize.
 */
#include "printer-extension/SCBLogo.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

namespace {
constexpr std::array<uint8_t, 4> kSizes = {'0', '1', '2', '3'};
// Paired by index with kScaleY: size 1 gives 2 across and 1 down, size 2 gives 1 across and 2
// down.
constexpr std::array<uint8_t, 4> kScaleX = {1, 2, 1, 2};
constexpr std::array<uint8_t, 4> kScaleY = {1, 1, 2, 2};

uint8_t clampedNumber(int64_t number) {
    return SCBEncoding::clampToByte(number, 1, 255);
}
} // namespace

void SCBLogo::appendOnyx(platform::Bytes& commands, uint64_t size, int64_t number) {
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeFS, 'p', clampedNumber(number),
                                   SCBEncoding::lookUp(kSizes, size)});
}

// The logo is addressed by a two-character key code: two decimal digits up to 99, and from 100
// on two printable characters counted from the space.
void SCBLogo::appendOnyxPRNT(platform::Bytes& commands, uint64_t size, int64_t number) {
    const uint8_t n = clampedNumber(number);
    uint8_t k1 = static_cast<uint8_t>('0' + n / 10);
    uint8_t k2 = static_cast<uint8_t>('0' + n % 10);
    // For example 42 stays '4' '2' and 100 becomes two spaces, while 255 leaves 155, which splits
    // into 1 and 60 and gives '!' and a backslash.
    if (n >= 100) {
        k1 = static_cast<uint8_t>(' ' + (n - 100) / 95);
        k2 = static_cast<uint8_t>(' ' + (n - 100) % 95);
    }
    // The pair 0x06 0x00 is the length, low byte first, of the six bytes after it, so it must
    // change if an argument is added.
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeGS, '(', 'L', 0x06, 0x00, '0',
                                   'E', k1, k2, SCBEncoding::lookUp(kScaleX, size),
                                   SCBEncoding::lookUp(kScaleY, size)});
}

void SCBLogo::appendOnyxGraphic(platform::Bytes&, uint64_t, int64_t) {}

void SCBLogo::appendEscPos(platform::Bytes& commands, uint64_t size, int64_t number) {
    SCBEncoding::append(commands, {SCBControlCodeFS, 'p', clampedNumber(number),
                                   SCBEncoding::lookUp(kSizes, size)});
}

void SCBLogo::appendEscPosMobile(platform::Bytes& commands, uint64_t, int64_t number) {
    // This command counts logos from zero, so number 1 sends 0. Clamping to at least 1 first keeps
    // the subtraction from wrapping.
    SCBEncoding::append(commands,
                        {SCBControlCodeESC, 'f', static_cast<uint8_t>(clampedNumber(number) - 1),
                         SCBControlCodeLF});
}
