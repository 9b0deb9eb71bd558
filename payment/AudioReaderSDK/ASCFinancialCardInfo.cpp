#include "payment/AudioReaderSDK/ASCFinancialCardInfo.h"

#include "payment/AudioReaderSDK/ASCAsciiText.h"
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "platform/foundation/SecureZero.h"

#include <algorithm>

namespace payment {

namespace {

constexpr size_t kExpiryFieldSize = 2;
// Month, separator, year.
constexpr size_t kExpirySize = 2 * kExpiryFieldSize + 1;

using Span = std::span<const uint8_t>;

// Appends the text before the next zero byte straight into `text` (no copy of card data lingers)
// and moves `rest` past that byte; false when there is no zero byte left.
bool readZeroEndedText(Span& rest, std::string& text) {
    auto zero = std::find(rest.begin(), rest.end(), 0);
    if (zero == rest.end()) {
        return false;
    }
    auto length = static_cast<size_t>(zero - rest.begin());
    appendAsciiText(rest.first(length), text);
    rest = rest.subspan(length + 1);
    return true;
}

// The number that the field's leading characters spell, as the reader's C library reads it: an
// optional sign, then decimal digits; 0 when there are none.
int32_t expiryField(Span field) {
    size_t at = 0;
    bool negative = false;
    if (at < field.size() && (field[at] == '-' || field[at] == '+')) {
        negative = field[at] == '-';
        ++at;
    }
    int32_t value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) {
        value = value * 10 + (field[at] - '0');
    }
    return negative ? -value : value;
}

platform::Error tooShort() {
    return PREFIX_makeError(ASCStatus_STATUS_INVALID_LENGTH,
                            "The masked card reply ends before its fields");
}

} // namespace

ASCFinancialCardInfo::~ASCFinancialCardInfo() {
    platform::secureZero(name_);
    platform::secureZero(number_);
}

platform::Result<ASCFinancialCardInfo>
ASCFinancialCardInfo::fromMaskedReply(const platform::Bytes& reply) {
    Span rest(reply);
    ASCFinancialCardInfo info;
    if (!readZeroEndedText(rest, info.name_) || !readZeroEndedText(rest, info.number_) ||
        rest.size() < kExpirySize) {
        return tooShort();
    }
    info.expirationMonth_ = expiryField(rest.first(kExpiryFieldSize));
    info.expirationYear_ = expiryField(rest.subspan(kExpiryFieldSize + 1, kExpiryFieldSize));
    return info;
}

} // namespace payment
