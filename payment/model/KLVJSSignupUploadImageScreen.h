#pragma once

#include "payment/model/KLVJSSignupGenericTableScreen.h"

namespace payment {

// A form whose sections carry image fields for documents to photograph and upload.
class KLVJSSignupUploadImageScreen
    : public SignupScreenSubclass<KLVJSSignupUploadImageScreen, KLVJSSignupGenericTableScreen> {
public:
    static constexpr const char* kClassName = "KLVJSSignupUploadImageScreen";
};

} // namespace payment
