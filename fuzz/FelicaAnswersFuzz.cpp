// What a FeliCa card or display tag answers: every card frame the library sends is answered with
// the next piece of the input (any length, any content), through FeliCa reads, raw commands and
// the display tag's status polls and memory reads. Nothing may read past an answer, and what
// comes back is never longer than asked for.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/contactless/DisplayTagCommands.h"
#include "payment/AudioReaderSDK/contactless/FeliCaCommands.h"
#include "payment/AudioReaderSDK/contactless/RC663Link.h"
#include "payment/AudioReaderSDK/contactless/RFHooks.h"

#include <algorithm>

using namespace payment;

namespace {

struct Pieces {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    // The controller's answer packet on `channel`: a card answer cut from the input.
    std::vector<uint8_t> next(uint8_t channel) {
        if (at >= size) {
            return {channel, 6, 0, 0};
        }
        const size_t length = std::min<size_t>(size - at - 1, data[at]);
        std::vector<uint8_t> packet{channel, 0, 0, static_cast<uint8_t>(length)};
        packet.insert(packet.end(), data + at + 1, data + at + 1 + length);
        at += 1 + length;
        return packet;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    Pieces pieces{data, size};
    uint64_t ticks = 0;
    RFHooks hooks;
    hooks.rc663Write = [&](const uint8_t* packet, int) {
        const auto answer =
            packet[0] == 0 ? std::vector<uint8_t>{0, 0, 0, 0} : pieces.next(packet[0]);
        rc663DataAvailable(answer.data(), static_cast<int>(answer.size()));
        return 0;
    };
    hooks.rfGetTickCount = [&] {
        return ++ticks;
    };
    rfSetHooks(hooks);
    rc663Init(kRFMaskFelica, 300);
    const std::vector<uint8_t> notification{0x84, 4, 0, 10, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8};
    rc663DataAvailable(notification.data(), static_cast<int>(notification.size()));

    platform::Bytes out;
    int blocks = 2;
    if (felicaRead(0, 0x0B00, 0, blocks, &out) == 0) {
        fuzz::require(blocks <= 2 && out.size() == static_cast<size_t>(blocks) * 16);
    }
    (void)felicaRawCommand(0, 0x0A, {}, &out);
    int battery = 0;
    (void)felicaSmartTagGetBatteryStatus(0, battery);
    if (felicaSmartTagRead(0, 0, 20, out) == 0) {
        fuzz::require(out.size() == 20);
    }
    (void)felicaSmartTagWaitCompletion(0);
    rfSetHooks({});
    return 0;
}
