#pragma once

#include <cstdint>
#include <string_view>

namespace payment {

// The kind of a server-described screen, from its "type" string.
enum class KLVSignupScreenType : int32_t {
    Unknown = 0,
    GenericTable = 1,
    UploadImage = 2,
    Information = 3,
    Poll = 4,
    Owner = 5,
    ReaderDetails = 6,
    ReaderPayment = 7,
    AppSelect = 8,
    PaymentOptions = 101,
    ReadCard = 102,
    SmsEntry = 103,
    ManualPayment = 104,
    Receipt = 105,
    TxFailed = 106,
    Signature = 107,
    Installments = 108,
    Tipping = 109,
    AdyenPayment = 110,
    TransactionProgress = 201,
};

// The type a "type" string names in any letter case (no trimming); Unknown for any other.
KLVSignupScreenType signupScreenTypeFromString(std::string_view typeString);

} // namespace payment
