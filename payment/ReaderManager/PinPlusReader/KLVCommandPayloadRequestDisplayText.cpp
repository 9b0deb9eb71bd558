#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestDisplayText.h"

#include "payment/ReaderManager/PinPlusReader/DiacriticFolding.h"

#include <cmath>
#include <vector>

namespace payment {

namespace {

// A line's length byte counts its terminating 0x00 too; a longer line would wrap that byte.
constexpr size_t maximumLineBytes = 254;
// The line count is one byte.
constexpr size_t maximumLines = 255;

// Whole seconds, low 8 bits, without converting an out-of-range double.
uint8_t displaySeconds(double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    return static_cast<uint8_t>(std::fmod(std::trunc(seconds), 256.0));
}

// Cut at a character boundary so that the reader never gets half a UTF-8 sequence.
std::string_view clipped(std::string_view line) {
    if (line.size() <= maximumLineBytes) {
        return line;
    }
    size_t end = maximumLineBytes;
    while (end > 0 && (static_cast<uint8_t>(line[end]) & 0xC0) == 0x80) {
        --end;
    }
    return line.substr(0, end);
}

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (lines.size() < maximumLines) {
        size_t newline = text.find('\n', start);
        lines.push_back(clipped(text.substr(start, newline - start)));
        if (newline == std::string_view::npos) {
            break;
        }
        start = newline + 1;
    }
    return lines;
}

} // namespace

std::shared_ptr<KLVCommandPayloadRequestDisplayText>
KLVCommandPayloadRequestDisplayText::displayTextCommandWithString(std::string_view text,
                                                                  double displayTimeInterval) {
    std::string plain = foldingDiacritics(text);
    std::vector<std::string_view> lines = linesOf(plain);
    uint8_t timed = displayTimeInterval > 0 ? 1 : 0;
    platform::Bytes data{displaySeconds(displayTimeInterval), timed, timed,
                         static_cast<uint8_t>(lines.size())};
    for (size_t i = 0; i < lines.size(); ++i) {
        data.push_back(0x00);
        data.push_back(static_cast<uint8_t>(lines[i].size() + 1));
        data.insert(data.end(), lines[i].begin(), lines[i].end());
        data.insert(data.end(), {0x00, 0xFF, static_cast<uint8_t>(9 * i % 256)});
    }
    return makePayload<KLVCommandPayloadRequestDisplayText>(KLVCommandDisplayText.commandID,
                                                            KLVCommandDisplayText.moduleID, data);
}

} // namespace payment
