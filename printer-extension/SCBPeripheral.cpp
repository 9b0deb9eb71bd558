#include "printer-extension/SCBPeripheral.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

namespace {
constexpr std::array<uint8_t, 2> kOnyxChannels = {SCBControlCodeBEL, SCBControlCodeSUB};
constexpr std::array<uint8_t, 2> kEscPosChannels = {'0', '1'};
} // namespace

// Onyx pulse units are 10 ms; the same value sets the on and the off time.
void SCBPeripheral::appendOnyx(platform::Bytes& commands, int64_t channel, int64_t time) {
    const uint8_t t = SCBEncoding::clampToByte(time / 10, 1, 127);
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeBEL, t, t});
    commands.push_back(SCBEncoding::lookUp(kOnyxChannels, channel));
}

// ESC/POS pulse units are 2 ms.
void SCBPeripheral::appendEscPos(platform::Bytes& commands, int64_t channel, int64_t time) {
    const uint8_t t = SCBEncoding::clampToByte(time / 2, 1, 255);
    SCBEncoding::append(
        commands, {SCBControlCodeESC, 'p', SCBEncoding::lookUp(kEscPosChannels, channel), t, t});
}

void SCBPeripheral::appendEscPosMobile(platform::Bytes&, int64_t, int64_t) {}
