#pragma once

#include <cstdint>
#include <string_view>

namespace payment {

// The merchant app's URL schemes, and what the app answers on the caller's callback URLs.
inline constexpr std::string_view kKLVMerchantAppScheme = "kelvomerchant://";
inline constexpr std::string_view kKLVMerchantAppTestScheme = "kelvomerchanttest://";
inline constexpr std::string_view kKLVMerchantAppBetaScheme = "kelvomerchantbeta://";
inline constexpr std::string_view kKLVMerchantAppAlphaScheme = "kelvomerchantalpha://";
// Incoming URLs of every flavour of the app share this prefix of their scheme.
inline constexpr std::string_view kKLVMerchantAppSchemePrefix = "kelvomerchant";
inline constexpr std::string_view kKLVPaymentRequestHost = "pay";
inline constexpr std::string_view kKLVMigrationRequestHost = "migration";
inline constexpr std::string_view kKLVPaymentRequestPath = "pay/1.0";
inline constexpr std::string_view kKLVPaymentRequestTagPrefix = "klvprtag-";

inline constexpr std::string_view KLVPaymentRequestKeyStatus = "klv-status";
inline constexpr std::string_view KLVPaymentRequestStatusSuccess = "success";
inline constexpr std::string_view KLVPaymentRequestStatusInvalidState = "invalidstate";
inline constexpr std::string_view KLVPaymentRequestStatusFailed = "failed";
inline constexpr std::string_view KLVPaymentRequestKeyMessage = "klv-message";
inline constexpr std::string_view KLVPaymentRequestKeyTransactionCode = "klv-tx-code";
inline constexpr std::string_view KLVPaymentRequestKeyForeignTransactionID = "foreign-tx-id";

// Values of `requestStatus`.
inline constexpr int32_t kKLVPaymentRequestStatusInvalidState = 1;
inline constexpr int32_t kKLVPaymentRequestStatusSuccess = 6;

} // namespace payment
