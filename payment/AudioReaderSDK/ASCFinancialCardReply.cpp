/*
 * Reads two plain fields from the financial card reply and assembles the block of card data to
 * pass on. The two functions work on the same reply but do not depend on each other: parse
 * extracts the serial number and key version, while encryptedCardData puts the RSA block inside
 * the reply without interpreting any of it. Both check lengths before they touch a byte.
 */
#include "payment/AudioReaderSDK/ASCFinancialCardReply.h"

#include "payment/AudioReaderSDK/ASCAsciiText.h"
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCStatus.h"

#include <span>

namespace payment {

namespace {

constexpr size_t kSerialOffset = 1;
constexpr size_t kSerialSize = 13;
constexpr size_t kKeyVersionOffset = 15;
// The key version's two bytes at 15 and 16 are the last ones read, hence 17. Byte 14, between the
// serial number and the version, is not read.
constexpr size_t kReplyMinimum = 17;

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isWhitespace(text[first])) {
        ++first;
    }
    // Stopping at first keeps the range valid for text that is all whitespace, which gives an
    // empty string.
    while (last > first && isWhitespace(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

} // namespace

platform::Result<ASCFinancialCardReply> ASCFinancialCardReply::parse(const platform::Bytes& reply) {
    if (reply.size() < kReplyMinimum) {
        return PREFIX_makeError(ASCStatus_STATUS_INVALID_LENGTH,
                                "The financial card reply is too short for its serial number "
                                "and key version");
    }
    std::string serial;
    appendAsciiText(std::span(reply).subspan(kSerialOffset, kSerialSize), serial);
    ASCFinancialCardReply parsed;
    parsed.serialNumber = trimmed(serial);
    // High byte first: 0x01, 0x02 give 258.
    parsed.keyVersion = reply[kKeyVersionOffset] << 8 | reply[kKeyVersionOffset + 1];
    return parsed;
}

platform::Result<platform::Bytes>
ASCFinancialCardReply::encryptedCardData(const platform::Bytes& reply,
                                         const platform::Bytes& rsaBlock) {
    if (rsaBlock.size() != kRSABlockSize) {
        return PREFIX_makeError(ASCStatus_STATUS_INVALID_LENGTH,
                                "The reader's RSA block is not 256 bytes long");
    }
    // Needed because reply[0] and begin() + 1 below require at least one byte; the 17-byte minimum
    // of parse is not applied here.
    if (reply.empty()) {
        return PREFIX_makeError(ASCStatus_STATUS_INVALID_LENGTH,
                                "The financial card reply is empty");
    }
    platform::Bytes data;
    data.reserve(kRSABlockSize + reply.size());
    data.push_back(reply[0]);
    data.insert(data.end(), rsaBlock.begin(), rsaBlock.end());
    // The rest of the reply therefore starts at offset 257; a 100-byte reply gives 1 + 256 + 99 =
    // 356 bytes.
    data.insert(data.end(), reply.begin() + 1, reply.end());
    return data;
}

} // namespace payment
