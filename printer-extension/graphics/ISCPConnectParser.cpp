/*
 * Handles the connection query: the constructor installs parse as the guarded reply handler, and
 * parse finds the echoed header and reads the status byte behind it.
 */
#include "printer-extension/graphics/ISCPConnectParser.h"

#include "printer-extension/graphics/ReplyHeader.h"

#include <cstring>

namespace {
constexpr int32_t kReplyLength = 5;
}

ISCPConnectParser::ISCPConnectParser(std::array<uint8_t, 4> header) : header_(header) {
    setCompletionHandler(guarded(this, &ISCPConnectParser::parse, 0));
}

platform::Bytes ISCPConnectParser::createSendCommands() const {
    return platform::Bytes(header_.begin(), header_.end());
}

int64_t ISCPConnectParser::parse(uint8_t* buffer, int32_t* count) {
    int32_t n = *count;
    if (n < kReplyLength) {
        return 0;
    }
    int32_t at = findReplyHeader(buffer, count, header_, kReplyLength - 1);
    if (at < 0) {
        return 0;
    }
    *count = n - at - 4;
    // With 7 bytes held and the header at 2, one byte remains, and the status is then at
    // buffer[0].
    std::memmove(buffer, buffer + at + 4, static_cast<size_t>(*count));
    connectInternal_ = (buffer[0] & 0x02) != 0;
    return 1;
}
