/*
 * Packs raster data into framed bands of run-length units. compressRasterData checks the settings
 * and sizes, then passes each band as one stretch of bytes, so a run may cross line ends but not a
 * band's end.
 */
#include "printer-port/RasterCompression.h"

#include "printer-port/PortParameters.h"

#include <algorithm>

namespace printerport {

namespace {

// Keeps the two unit headers apart: literals reach at most BAh, below the repeats, which end at
// FAh.
constexpr size_t maxRun = 58;

size_t repeatLength(const uint8_t* bytes, size_t length) {
    size_t r = 1;
    while (r < length && r < maxRun && bytes[r] == bytes[0]) {
        ++r;
    }
    return r;
}

size_t literalLength(const uint8_t* bytes, size_t length) {
    size_t k = 1;
    // Stops before a byte that equals its successor, so the pair starts a repeat unit: 01 02 03 03
    // becomes 82 01 02, then C2 03.
    while (k < length && k < maxRun && !(k + 1 < length && bytes[k] == bytes[k + 1])) {
        ++k;
    }
    return k;
}

} // namespace

void appendRunLengthUnits(platform::Bytes& out, const uint8_t* bytes, size_t length) {
    size_t i = 0;
    while (i < length) {
        size_t left = length - i;
        // The last byte is handled apart because the next test reads bytes[i + 1].
        if (left == 1) {
            out.push_back(0x81);
            out.push_back(bytes[i]);
            ++i;
        } else if (bytes[i] == bytes[i + 1]) {
            size_t r = repeatLength(bytes + i, left);
            out.push_back(uint8_t(0xC0 + r));
            out.push_back(bytes[i]);
            i += r;
        } else {
            size_t k = literalLength(bytes + i, left);
            out.push_back(uint8_t(0x80 + k));
            out.insert(out.end(), bytes + i, bytes + i + k);
            i += k;
        }
    }
}

std::optional<platform::Bytes> compressRasterData(int32_t width, int32_t height,
                                                  const platform::Bytes& imageData,
                                                  const std::string& portSettings) {
    auto params = parsePortParameters(std::nullopt, portSettings);
    if (!params || params->deviceType != 2 || params->emulation != 2) {
        return std::nullopt;
    }
    // Negative values must be refused before the casts to size_t, which would make them huge.
    if (width < 0 || width > 255 || height < 0 ||
        imageData.size() < size_t(width) * size_t(height)) {
        return std::nullopt;
    }
    platform::Bytes out;
    size_t offset = 0;
    for (int32_t left = height; left > 0;) {
        // The band header holds the line count in one byte: 600 lines give bands of 255, 255 and
        // 90. Height 0 gives an empty stream, not none.
        int32_t n = std::min(left, 255);
        size_t bandBytes = size_t(width) * size_t(n);
        out.insert(out.end(), {0x1B, 0x58, 0x33, uint8_t(width), uint8_t(n)});
        appendRunLengthUnits(out, imageData.data() + offset, bandBytes);
        out.insert(out.end(), {0x1B, 0x58, 0x32, uint8_t(n)});
        offset += bandBytes;
        left -= n;
    }
    return out;
}

} // namespace printerport
