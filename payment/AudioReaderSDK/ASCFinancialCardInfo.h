#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"

#include <cstdint>
#include <string>

namespace payment {

// A financial card as the reader shows it in the clear: holder, masked account number and
// expiry. The texts are wiped from memory when the record goes away.
class ASCFinancialCardInfo {
public:
    ASCFinancialCardInfo() = default;
    ~ASCFinancialCardInfo();
    ASCFinancialCardInfo(const ASCFinancialCardInfo&) = default;
    ASCFinancialCardInfo(ASCFinancialCardInfo&&) = default;
    ASCFinancialCardInfo& operator=(const ASCFinancialCardInfo&) = default;
    ASCFinancialCardInfo& operator=(ASCFinancialCardInfo&&) = default;

    // The masked card reply: the holder name and the masked number, each ended by a zero byte,
    // then the month's two characters, a separator and the year's two characters. A reply that
    // ends before these fields is refused with STATUS_INVALID_LENGTH.
    static platform::Result<ASCFinancialCardInfo> fromMaskedReply(const platform::Bytes& reply);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Masked by the reader; the host never sees the full number.
    const std::string& number() const { return number_; }
    void setNumber(std::string number) { number_ = std::move(number); }
    int32_t expirationMonth() const { return expirationMonth_; }
    void setExpirationMonth(int32_t month) { expirationMonth_ = month; }
    // Two digits, as the reader gives it (27 for 2027).
    int32_t expirationYear() const { return expirationYear_; }
    void setExpirationYear(int32_t year) { expirationYear_ = year; }
    // No read of the driver fills it; empty unless set.
    const platform::Bytes& encryptedCardData() const { return encryptedCardData_; }
    void setEncryptedCardData(platform::Bytes data) { encryptedCardData_ = std::move(data); }

private:
    std::string name_;
    std::string number_;
    int32_t expirationMonth_ = 0;
    int32_t expirationYear_ = 0;
    platform::Bytes encryptedCardData_;
};

} // namespace payment
