/*
 * Maps a screen's type string to its enum value through a table searched from top to bottom. The
 * input is lower-cased once and the names are compared as they stand, so a name added to the table
 * must be in lower case to be found.
 */
#include "payment/model/KLVSignupScreenType.h"

#include "payment/model/Keyword.h"

#include <utility>

namespace payment {

namespace {

using T = KLVSignupScreenType;

// An enumerator without a row here is never returned by the lookup; its string would come back as
// Unknown.
constexpr std::pair<std::string_view, KLVSignupScreenType> kTypeNames[] = {
    {"generic_table", T::GenericTable},
    {"upload_image", T::UploadImage},
    {"information", T::Information},
    {"poll", T::Poll},
    {"owner", T::Owner},
    {"reader_details", T::ReaderDetails},
    {"reader_payment", T::ReaderPayment},
    {"app_select", T::AppSelect},
    {"payment_options", T::PaymentOptions},
    {"read_card", T::ReadCard},
    {"sms_entry", T::SmsEntry},
    {"manual_payment", T::ManualPayment},
    {"receipt", T::Receipt},
    {"tx_failed", T::TxFailed},
    {"signature", T::Signature},
    {"installments", T::Installments},
    {"tipping", T::Tipping},
    {"adyen_payment", T::AdyenPayment},
    {"transaction_progress", T::TransactionProgress},
};

} // namespace

KLVSignupScreenType signupScreenTypeFromString(std::string_view typeString) {
    const std::string lowered = asciiLowercased(typeString);
    for (const auto& [name, type] : kTypeNames) {
        if (lowered == name) {
            return type;
        }
    }
    return T::Unknown;
}

} // namespace payment
