#pragma once

#include "platform/foundation/Error.h"

#include <optional>

namespace payment {

inline constexpr const char* KLVKelvoSDKErrorDomain = "KelvoSDKError";

// What the facade reports to the host app.
enum KLVKelvoSDKErrorCode : long {
    KLVKelvoSDKErrorGeneral = 0,
    KLVKelvoSDKErrorCheckoutProposal = 1,
    KLVKelvoSDKErrorLoginFailed = 20,
    KLVKelvoSDKErrorNotLoggedIn = 21,
    KLVKelvoSDKErrorAlreadyLoggedIn = 22,
    KLVKelvoSDKErrorCheckoutFailed = 50,
    KLVKelvoSDKErrorCheckoutInProgress = 51,
};

// An error of the facade's domain; the underlying error travels on without the server's
// proposal, which is not the host's to see.
platform::Error sdkErrorWithCode(long code,
                                 const std::optional<platform::Error>& underlyingError = {});

} // namespace payment
