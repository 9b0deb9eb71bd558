#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace payment {

// Biphase-mark (F2F) line code of the reader's audio link at 44.1 kHz: every bit cell begins
// with a level change, and a 1 has a second change in the middle of its cell. The same class
// plays both ends of the jack, so it keeps no tie to any audio stream.
class BiphaseModulator {
public:
    static constexpr std::size_t samplesPerCell = 22;
    static constexpr std::size_t samplesPerHalfCell = samplesPerCell / 2;
    static constexpr std::size_t samplesPerByte = 8 * samplesPerCell;
    static constexpr int16_t amplitude = 32000;

    // Writes the byte's 176 samples, most significant bit first. The phase carries over to the
    // next byte, so consecutive calls make one continuous signal.
    void encodeByte(uint8_t byte, std::span<int16_t, samplesPerByte> out);

    // Encodes every byte into the front of `out` and returns the samples written; when `out`
    // cannot hold them all nothing is written and 0 is returned.
    std::size_t encode(std::span<const uint8_t> bytes, std::span<int16_t> out);

    // One extra level change: the receiver needs one after a byte ending in a 0 bit before it
    // can complete that byte.
    void encodeHalfCell(std::span<int16_t, samplesPerHalfCell> out);

    // Sign of the last cell written: 1 positive, 0 negative.
    int phase() const { return phase_; }

private:
    void writeCell(std::span<int16_t> cell);

    int phase_ = 1;
};

} // namespace payment
