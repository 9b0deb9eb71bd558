/*
 * Encodes bytes 00..7F as a Code 93 symbol, in two stages that meet in a list of symbol values.
 * createBarcodeData expands the bytes to values and adds start, checks and stop;
 * createElementString then turns each value into nine "1" or "0" modules. createImage chains the
 * two and hands the modules to the base with a text of its own, and draws nothing when the data is
 * empty or refused.
 */
#include "printer-extension/graphics/Code93BuilderImpl.h"

#include <algorithm>

namespace {

constexpr uint8_t kStartStop = 47;

// Full ASCII: the direct value (below 100) or shift * 100 + value, the shifts ($) 43, (%) 44,
// (/) 45 and (+) 46.
constexpr uint16_t kFullAscii[128] = {
    4430, 4310, 4311, 4312, 4313, 4314, 4315, 4316, 4317, 4318, 4319, 4320, 4321, 4322, 4323, 4324,
    4325, 4326, 4327, 4328, 4329, 4330, 4331, 4332, 4333, 4334, 4335, 4410, 4411, 4412, 4413, 4414,
    38,   4510, 4511, 4512, 39,   42,   4515, 4516, 4517, 4518, 4519, 41,   4521, 36,   37,   40,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    4535, 4415, 4416, 4417, 4418, 4419,
    4431, 10,   11,   12,   13,   14,   15,   16,   17,   18,   19,   20,   21,   22,   23,   24,
    25,   26,   27,   28,   29,   30,   31,   32,   33,   34,   35,   4420, 4421, 4422, 4423, 4424,
    4432, 4610, 4611, 4612, 4613, 4614, 4615, 4616, 4617, 4618, 4619, 4620, 4621, 4622, 4623, 4624,
    4625, 4626, 4627, 4628, 4629, 4630, 4631, 4632, 4633, 4634, 4635, 4425, 4426, 4427, 4428, 4429,
};

// Nine modules per value, the high bit first.
constexpr uint16_t kPatterns[48] = {
    0x114, 0x148, 0x144, 0x142, 0x128, 0x124, 0x122, 0x150, 0x112, 0x10A, 0x1A8, 0x1A4,
    0x1A2, 0x194, 0x192, 0x18A, 0x168, 0x164, 0x162, 0x134, 0x11A, 0x158, 0x14C, 0x146,
    0x12C, 0x116, 0x1B4, 0x1B2, 0x1AC, 0x1A6, 0x196, 0x19A, 0x16C, 0x166, 0x136, 0x13A,
    0x12E, 0x1D4, 0x1D2, 0x1CA, 0x16E, 0x176, 0x1AE, 0x126, 0x1DA, 0x1D6, 0x132, 0x15E,
};

// Weighted sum of the values after the start, weights counting up from the last one and
// restarting after `cycle`.
uint8_t checkValue(const platform::Bytes& values, size_t cycle) {
    size_t n = values.size();
    unsigned sum = 0;
    for (size_t i = 1; i < n; ++i) {
        // The last value has weight 1. For "A" the values are 47, 10, so the first check is 10;
        // over 47, 10, 10 the second is 10 * 2 + 10 * 1 = 30.
        sum += values[i] * static_cast<unsigned>((n - 1 - i) % cycle + 1);
    }
    return static_cast<uint8_t>(sum % 47);
}

} // namespace

std::optional<platform::Bytes> Code93BuilderImpl::createBarcodeData(const platform::Bytes& data) {
    if (data.empty()) {
        return std::nullopt;
    }
    platform::Bytes values{kStartStop};
    for (uint8_t byte : data) {
        if (byte >= 0x80) {
            return std::nullopt;
        }
        uint16_t code = kFullAscii[byte];
        // "a" is 4610 and becomes two values, 46 and 10; "A" is 10 and stays one.
        if (code >= 100) {
            values.push_back(static_cast<uint8_t>(code / 100));
        }
        values.push_back(static_cast<uint8_t>(code % 100));
    }
    values.push_back(checkValue(values, 20));
    // This check also covers the one just appended, so the two calls cannot be swapped.
    values.push_back(checkValue(values, 15));
    values.push_back(kStartStop);
    return values;
}

std::optional<std::string> Code93BuilderImpl::createElementString(const platform::Bytes& values) {
    std::string elements;
    for (uint8_t value : values) {
        // The pattern table has 48 entries, and this public method accepts values from any caller.
        if (value >= 48) {
            return std::nullopt;
        }
        for (int m = 8; m >= 0; --m) {
            elements += (kPatterns[value] >> m & 1) ? '1' : '0';
        }
    }
    // The patterns end in a space, so a final bar is needed to close the stop character.
    return elements + "1";
}

void Code93BuilderImpl::createImage(const platform::Bytes& data, uint64_t width) {
    std::optional<platform::Bytes> values = createBarcodeData(data);
    if (!values) {
        return;
    }
    // One extra cell at each end shows the start and stop glyph; data cannot contain 0x80, since
    // such bytes were refused above.
    platform::Bytes text(data.size() + 2, 0x80);
    std::copy(data.begin(), data.end(), text.begin() + 1);
    drawModules(createElementString(*values), width, text);
}
