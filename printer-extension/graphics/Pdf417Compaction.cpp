/*
 * Splits a message into runs and encodes each as PDF417 codewords in numeric, text or byte
 * compaction. At each position the main loop tries a long digit run first, then a text run, and
 * falls back to bytes. The run counters look ahead for the start of a better mode, so each run
 * ends where the next one should begin.
 */
#include "printer-extension/graphics/Pdf417Compaction.h"

#include "printer-extension/graphics/Pdf417TextCompaction.h"

#include <algorithm>
#include <cstdint>
#include <span>

using platform::Bytes;

namespace {

constexpr size_t kNumericRunMinimum = 13;
constexpr size_t kTextRunMinimum = 5;
constexpr size_t kDigitsPerNumericGroup = 44;
constexpr size_t kBytesPerGroup = 6;
constexpr size_t kWordsPerByteGroup = 5;

enum class Mode { Text, Byte, Numeric };

bool isDigit(uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

// Counting stops at `limit`, enough to tell a run from a short one.
size_t digitRun(const Bytes& message, size_t pos, size_t limit = SIZE_MAX) {
    size_t n = 0;
    // The bounds test must come first, as it guards the read of the byte.
    while (pos + n < message.size() && n < limit && isDigit(message[pos + n])) {
        ++n;
    }
    return n;
}

size_t textRun(const Bytes& message, size_t pos, size_t limit = SIZE_MAX) {
    size_t n = 0;
    // Stops where 13 digits begin, leaving them to numeric compaction. The capped look-ahead keeps
    // the work per character small on long digit runs.
    while (pos + n < message.size() && n < limit && isPdf417Text(message[pos + n]) &&
           digitRun(message, pos + n, kNumericRunMinimum) < kNumericRunMinimum) {
        ++n;
    }
    return n;
}

size_t byteRun(const Bytes& message, size_t pos) {
    // Starts at 1 because the caller has already turned down the other modes for this byte; this
    // also guarantees that the main loop advances.
    size_t n = 1;
    while (pos + n < message.size() &&
           digitRun(message, pos + n, kNumericRunMinimum) < kNumericRunMinimum &&
           textRun(message, pos + n, kTextRunMinimum) < kTextRunMinimum) {
        ++n;
    }
    return n;
}

// Up to 44 digits with a leading 1, as a number in base 900.
void appendNumericGroup(std::vector<uint16_t>& codewords, std::span<const uint8_t> digits) {
    // The leading 1 keeps leading zeros, so "0012" and "12" encode differently. "1234" becomes
    // 11234, which is 12 * 900 + 434, and yields the codewords 12, 434.
    std::vector<uint32_t> decimal{1};
    for (uint8_t d : digits) {
        decimal.push_back(d - '0');
    }
    std::vector<uint16_t> base900;
    while (!decimal.empty()) {
        std::vector<uint32_t> quotient;
        uint32_t remainder = 0;
        for (uint32_t d : decimal) {
            remainder = remainder * 10 + d;
            // Leading zeros of the quotient are dropped, so the number shrinks to empty and the
            // outer loop ends.
            if (!quotient.empty() || remainder >= 900) {
                quotient.push_back(remainder / 900);
            }
            remainder %= 900;
        }
        base900.push_back(static_cast<uint16_t>(remainder));
        decimal = std::move(quotient);
    }
    // Remainders come out lowest first, so they are appended in reverse.
    codewords.insert(codewords.end(), base900.rbegin(), base900.rend());
}

void appendNumeric(std::vector<uint16_t>& codewords, std::span<const uint8_t> digits) {
    codewords.push_back(kPdf417NumericLatch);
    for (size_t at = 0; at < digits.size(); at += kDigitsPerNumericGroup) {
        appendNumericGroup(
            codewords, digits.subspan(at, std::min(kDigitsPerNumericGroup, digits.size() - at)));
    }
}

// Whole groups of six bytes as five base-900 codewords, the bytes after them one codeword each.
void appendBytes(std::vector<uint16_t>& codewords, std::span<const uint8_t> bytes) {
    // The latch tells the reader whether single bytes follow the groups: 12 bytes take 924 and ten
    // codewords, while 8 bytes take 901, five codewords and two single ones.
    codewords.push_back(bytes.size() % kBytesPerGroup == 0 ? kPdf417ByteLatchWholeGroups
                                                           : kPdf417ByteLatch);
    size_t at = 0;
    for (; at + kBytesPerGroup <= bytes.size(); at += kBytesPerGroup) {
        // Six bytes stay below 2^48, which fits the 64-bit value and is less than 900^5, so five
        // codewords suffice.
        uint64_t value = 0;
        for (size_t i = 0; i < kBytesPerGroup; ++i) {
            value = value << 8 | bytes[at + i];
        }
        uint16_t group[kWordsPerByteGroup];
        for (size_t i = kWordsPerByteGroup; i > 0; --i) {
            group[i - 1] = static_cast<uint16_t>(value % 900);
            value /= 900;
        }
        codewords.insert(codewords.end(), group, group + kWordsPerByteGroup);
    }
    codewords.insert(codewords.end(), bytes.begin() + static_cast<long>(at), bytes.end());
}

} // namespace

std::vector<uint16_t> pdf417DataCodewords(const Bytes& message) {
    std::vector<uint16_t> codewords;
    // Matches the mode a symbol starts in, so text at the very beginning gets no latch.
    Mode mode = Mode::Text;
    std::span<const uint8_t> all(message);
    for (size_t pos = 0; pos < message.size();) {
        size_t digits = digitRun(message, pos);
        if (digits >= kNumericRunMinimum) {
            appendNumeric(codewords, all.subspan(pos, digits));
            mode = Mode::Numeric;
            pos += digits;
            continue;
        }
        size_t text = textRun(message, pos);
        // A short text run is also accepted when it ends the message. "ab" alone is text, but "ab"
        // after a byte run has already been taken in by byteRun.
        if (text >= kTextRunMinimum || (text > 0 && pos + text == message.size())) {
            if (mode != Mode::Text) {
                codewords.push_back(kPdf417TextLatch);
            }
            appendPdf417Text(codewords, all.subspan(pos, text));
            mode = Mode::Text;
            pos += text;
            continue;
        }
        size_t bytes = byteRun(message, pos);
        appendBytes(codewords, all.subspan(pos, bytes));
        mode = Mode::Byte;
        pos += bytes;
    }
    return codewords;
}
