#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace payment {

// The kind of a form field, from the "type" the back end sends; the form builder decides how
// each kind is presented.
enum KLVSignupFieldType : int32_t {
    KLVSignupFieldTypeUnknown = 0,
    KLVSignupFieldTypeText = 1,
    KLVSignupFieldTypeTextArea = 2,
    KLVSignupFieldTypeImage = 3,
    KLVSignupFieldTypeWebView = 4,
    KLVSignupFieldTypeLabel = 5,
    KLVSignupFieldTypeDate = 6,
    KLVSignupFieldTypeSelection = 7,
    KLVSignupFieldTypeUploadImage = 8,
    KLVSignupFieldTypeCreditCard = 9,
    KLVSignupFieldTypeDateMonthYear = 10,
};

// The type for a "type" string in any letter case; unknown for none, "" or an unlisted string.
KLVSignupFieldType fieldTypeForString(const std::optional<std::string>& type);

} // namespace payment
