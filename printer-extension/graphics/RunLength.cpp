/*
 * Encodes bytes as alternating choices of repeat and literal runs, with the header bytes and the
 * longest run supplied by the code table passed in.
 */
#include "printer-extension/graphics/RunLength.h"

// A repeat of 3 has the header FE, a literal run of 3 the header 02.
const RunLengthCode kPackBits{
    128,
    [](int64_t count) { return static_cast<uint8_t>((1 - count) & 0xFF); },
    [](int64_t count) { return static_cast<uint8_t>(count - 1); },
};

// Lengths up to 58 fit in the low six bits and leave the two marker bits untouched.
const RunLengthCode kMobileRunLength{
    58,
    [](int64_t count) { return static_cast<uint8_t>(0xC0 | count); },
    [](int64_t count) { return static_cast<uint8_t>(0x80 | count); },
};

platform::Bytes runLengthEncode(const uint8_t* data, int64_t size, const RunLengthCode& code) {
    platform::Bytes out;
    int64_t i = 0;
    while (i < size) {
        if (i + 1 < size && data[i] == data[i + 1]) {
            int64_t run = 2;
            while (i + run < size && run < code.maxRun && data[i + run] == data[i]) {
                ++run;
            }
            out.push_back(code.repeatHeader(run));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        int64_t end = i;
        // The pair test above has already failed at i, so at least one byte is taken and the outer
        // loop moves on. With kPackBits, 5 5 5 7 8 8 becomes FE 05, 00 07, FF 08.
        while (end < size && end - i < code.maxRun &&
               !(end + 1 < size && data[end] == data[end + 1])) {
            ++end;
        }
        out.push_back(code.literalHeader(end - i));
        out.insert(out.end(), data + i, data + end);
        i = end;
    }
    return out;
}
