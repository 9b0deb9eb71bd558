/*
 * Forwards samples unchanged and inserts a synthetic level change wherever the carrier falls
 * silent.
 */
#include "tools/audio-reader-sim/CarrierEndEdge.h"

#include <cstdlib>

namespace ascsim {

namespace {

// The host's quietest modulated sample is half its amplitude; anything below a quarter of that
// is the carrier gone.
constexpr int loud = payment::BiphaseModulator::amplitude / 8;

int signOf(int16_t sample) {
    if (std::abs(static_cast<int>(sample)) < loud) {
        return 0;
    }
    return sample > 0 ? 1 : -1;
}

// The first and last samples are at half level, imitating the softened edges of a modulated half
// cell.
template <typename Cell> Cell halfCell(int16_t level) {
    Cell cell;
    cell.fill(level);
    cell.front() = static_cast<int16_t>(level / 2);
    cell.back() = static_cast<int16_t>(level / 2);
    return cell;
}

} // namespace

CarrierEndEdge::CarrierEndEdge(Sink sink)
    : sink_(std::move(sink)), rising_(halfCell<HalfCell>(payment::BiphaseModulator::amplitude)),
      falling_(halfCell<HalfCell>(-payment::BiphaseModulator::amplitude)) {}

void CarrierEndEdge::feed(std::span<const int16_t> samples) {
    size_t passed = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const int sign = signOf(samples[i]);
        // The last sign survives between calls, so a drop exactly at a block boundary is found
        // too; the part before it is then empty.
        if (sign == 0 && lastSign_ != 0) {
            sink_(samples.subspan(passed, i - passed));
            // The quiet sample itself is not skipped: it is passed on after the inserted half
            // cell.
            sink_(lastSign_ > 0 ? std::span<const int16_t>(falling_) : rising_);
            passed = i;
        }
        lastSign_ = sign;
    }
    sink_(samples.subspan(passed));
}

} // namespace ascsim
