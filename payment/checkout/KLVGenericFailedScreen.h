#pragma once

#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/Value.h"

#include <memory>
#include <string>

namespace payment {

// The screen that ends a checkout whose transaction failed: the user can only dismiss it.
// Warning when the transaction never reached the gateway (no money can have moved), unknown
// when it did and its outcome cannot be told.
enum class KLVGenericFailedScreenKind : long {
    Unknown = 0,
    Warning = 1,
};

inline constexpr const char* kKLVGenericFailedScreenRef = "failed_transaction_screen";
inline constexpr const char* kKLVGenericFailedScreenType = "tx_failed";
inline constexpr const char* kKLVGenericFailedScreenDismissButtonRef = "dismiss_button";
// Under "supp_info": the name of the bundled picture the screen shows, and its two messages,
// read as any failed screen's are.
inline constexpr const char* kKLVGenericFailedScreenImageKey = "bundled_image_name";
inline constexpr const char* kKLVGenericFailedScreenNotChargedKey = "message_text_1";
inline constexpr const char* kKLVGenericFailedScreenDeclinedKey = "message_text_2";
inline constexpr const char* kKLVGenericFailedScreenImageWarning = "payment-warning";
inline constexpr const char* kKLVGenericFailedScreenImageUnknown = "payment-unknown";

// The screen's JSON, as the step controller takes it; any kind other than Warning is Unknown.
Json genericFailedScreenJsonForType(long kind);
std::shared_ptr<KLVJSSignupScreen> genericFailedScreenForType(long kind);
std::shared_ptr<KLVJSSignupScreen> genericFailedScreen();

// The screen's texts for the kind, from the package strings table (the key when it lacks one).
std::string titleForType(long kind);
std::string messageDeclinedStringForType(long kind);
std::string messageNotChargedStringForType(long kind);
std::string buttonTitleForType(long kind);

} // namespace payment
