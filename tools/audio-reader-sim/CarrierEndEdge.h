#pragma once

#include "payment/AudioReaderSDK/BiphaseModulator.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace ascsim {

// The reader's receiver closes the last cell of a burst where the carrier drops: the host does
// not end its frames with an extra level change, and a biphase decoder cannot complete a last
// byte that ends in a 0 bit without one. This passes samples on and, at every drop from a loud
// sample to a quiet one, puts a half cell of the opposite sign in between.
class CarrierEndEdge {
public:
    using Sink = std::function<void(std::span<const int16_t>)>;

    explicit CarrierEndEdge(Sink sink);

    void feed(std::span<const int16_t> samples);
    void reset() { lastSign_ = 0; }

private:
    using HalfCell = std::array<int16_t, payment::BiphaseModulator::samplesPerHalfCell>;

    Sink sink_;
    int lastSign_ = 0;
    HalfCell rising_{};
    HalfCell falling_{};
};

} // namespace ascsim
