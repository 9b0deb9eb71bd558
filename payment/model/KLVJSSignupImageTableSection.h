#pragma once

#include "payment/model/KLVJSSignupTableSection.h"

namespace payment {

// The section of an upload-image screen; its fields are all image fields.
class KLVJSSignupImageTableSection
    : public JSONRecord<KLVJSSignupImageTableSection, KLVJSSignupTableSection> {
public:
    static constexpr const char* kClassName = "KLVJSSignupImageTableSection";
};

} // namespace payment
