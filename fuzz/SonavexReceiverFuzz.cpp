// What the audio jack records, read by the Sonavex modem's receiver and its digit decoder. The
// first byte chooses how the rest becomes samples: raw floats (NaN and infinities included), or
// one tone burst a byte (a period of 4 to 35 samples, 1 to 8 periods, a short gap), which lets
// the receiver find markers and digits. Every message must fit the receiver's buffer and hold
// only the digits 0 to 3; the decoder gives a byte for every four of them, or an error.

#include "fuzz/FuzzInput.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/Converter.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/YouReceive.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace payment;

namespace {

std::vector<float> samplesFrom(const uint8_t* data, size_t size) {
    std::vector<float> samples;
    if (size == 0) {
        return samples;
    }
    bool raw = data[0] & 1;
    ++data;
    --size;
    if (raw) {
        samples.resize(size / sizeof(float));
        if (!samples.empty()) {
            std::memcpy(samples.data(), data, samples.size() * sizeof(float));
        }
        return samples;
    }
    for (size_t i = 0; i < size; ++i) {
        int period = 4 + (data[i] & 31);
        int periods = 1 + (data[i] >> 5);
        for (int k = 0; k < period * periods; ++k) {
            samples.push_back(0.8f * static_cast<float>(std::sin(2 * M_PI * (k + 0.25) / period)));
        }
        samples.insert(samples.end(), static_cast<size_t>(data[i] & 7) * 8, 0.0f);
    }
    return samples;
}

class CheckingOutlet final : public SignalOutlet {
public:
    void post(SignalPost, char) override {}
    void symbol(const char* digits, size_t length) override {
        fuzz::require(length > 0 && length <= YouReceive::kMaxBlock);
        for (size_t i = 0; i < length; ++i) {
            fuzz::require(digits[i] >= '0' && digits[i] <= '3');
        }
        auto bytes = Converter::Inv4HexToBytes(std::string_view(digits, length));
        fuzz::require(bytes ? bytes->size() * 4 == length : length % 4 != 0);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto samples = samplesFrom(data, size);
    // A long silence at the end lets the receiver finish whatever it holds.
    samples.insert(samples.end(), 1000, 0.0f);
    CheckingOutlet outlet;
    YouReceive receiver(3);
    fuzz::require(receiver.dsp(44100, 441, outlet));
    receiver.perform(samples.data(), samples.size(), 1, outlet);
    return 0;
}
