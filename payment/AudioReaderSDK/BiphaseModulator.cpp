/*
 * Turns bytes into biphase-mark samples: encode() splits its output into byte slots, encodeByte()
 * picks one long or two half cells per bit, and writeCell() flips phase_, which carries the signal
 * on between calls.
 */
#include "payment/AudioReaderSDK/BiphaseModulator.h"

#include <algorithm>

namespace payment {

void BiphaseModulator::writeCell(std::span<int16_t> cell) {
    // Flipping before writing gives every cell its opening level change. From the initial phase 1
    // the first cell is negative: -16000, then -32000, then -16000 at its end.
    phase_ = phase_ == 1 ? 0 : 1;
    const int16_t level = phase_ == 1 ? amplitude : static_cast<int16_t>(-amplitude);
    // Half-amplitude edges soften the level change for the jack's coupling capacitors.
    const auto edge = static_cast<int16_t>(level / 2);
    std::fill(cell.begin(), cell.end(), level);
    cell.front() = edge;
    cell.back() = edge;
}

void BiphaseModulator::encodeByte(uint8_t byte, std::span<int16_t, samplesPerByte> out) {
    std::size_t at = 0;
    for (int bit = 7; bit >= 0; --bit) {
        if ((byte >> bit) & 1) {
            writeCell(out.subspan(at, samplesPerHalfCell));
            writeCell(out.subspan(at + samplesPerHalfCell, samplesPerHalfCell));
        } else {
            writeCell(out.subspan(at, samplesPerCell));
        }
        at += samplesPerCell;
    }
}

std::size_t BiphaseModulator::encode(std::span<const uint8_t> bytes, std::span<int16_t> out) {
    // Dividing avoids an overflowing product: 352 samples take two bytes, and three are refused
    // whole.
    if (bytes.size() > out.size() / samplesPerByte)
        return 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        encodeByte(bytes[i], out.subspan(i * samplesPerByte).first<samplesPerByte>());
    return bytes.size() * samplesPerByte;
}

void BiphaseModulator::encodeHalfCell(std::span<int16_t, samplesPerHalfCell> out) {
    writeCell(out);
}

} // namespace payment
