// What the microphone input hears from the audio smart-card reader: any samples, in blocks of
// any size, repeated so that long bursts fill the run arrays; decoded bytes are read on some
// deliveries and left waiting on others, so the receive buffer also runs full.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/BiphaseDemodulator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

using payment::BiphaseDemodulator;
using payment::ReceiveBuffer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const std::size_t blockSize = 1 + data[0] * 2;
    const int repeats = 1 + data[1] % 32;
    const uint8_t readMask = data[2];
    std::vector<int16_t> samples((size - 3) / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), data + 3, samples.size() * 2);

    auto demodulator = std::make_unique<BiphaseDemodulator>();
    unsigned deliveries = 0;
    demodulator->setDelivery([&] {
        auto& buffer = demodulator->receiveBuffer();
        fuzz::require(buffer.count() > 0 && buffer.count() <= ReceiveBuffer::capacity);
        if ((readMask >> (deliveries++ % 8)) & 1) {
            std::array<uint8_t, 512> out{};
            buffer.read(out);
        }
    });
    for (int r = 0; r < repeats; ++r) {
        for (std::size_t at = 0; at < samples.size(); at += blockSize) {
            const std::size_t n = std::min(blockSize, samples.size() - at);
            demodulator->process(std::span(samples).subspan(at, n));
            fuzz::require(demodulator->threshold() >= BiphaseDemodulator::thresholdFloor);
            fuzz::require(demodulator->receiveBuffer().count() <= ReceiveBuffer::capacity);
        }
    }
    return 0;
}
