/*
 * Appends two buzzer commands for one circuit, a setting and then a repeat count. ESC/POS reuses
 * the Onyx bytes unchanged, and the mobile variant appends nothing.
 */
#include "printer-extension/SCBSound.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

namespace {
constexpr std::array<uint8_t, 2> kCircuits = {'1', '2'};
}

// First the buzzer's sound setting, then the count of sounds to make.
void SCBSound::appendOnyx(platform::Bytes& commands, int64_t channel, int64_t repeat) {
    // Looked up once so that both commands address the same circuit; channel 0 gives '1'.
    const uint8_t c = SCBEncoding::lookUp(kCircuits, channel);
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeGS, SCBControlCodeEM,
                                   SCBControlCodeDC1, c, 0x0A, 0x0A});
    // The count is held to 1..20, so a repeat of 0 still sends 1.
    SCBEncoding::append(commands,
                        {SCBControlCodeESC, SCBControlCodeGS, SCBControlCodeEM, SCBControlCodeDC2,
                         c, SCBEncoding::clampToByte(repeat, 1, 20), 0x00});
}

void SCBSound::appendEscPos(platform::Bytes& commands, int64_t channel, int64_t repeat) {
    appendOnyx(commands, channel, repeat);
}

void SCBSound::appendEscPosMobile(platform::Bytes&, int64_t, int64_t) {}
