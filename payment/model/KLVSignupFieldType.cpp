/*
 * Turns a field's type string into its enum value by lower-casing it and searching a fixed table.
 * The whole string has to match, so "Date_MY" gives the month-and-year type and is not caught by
 * the "date" row.
 */
#include "payment/model/KLVSignupFieldType.h"

#include "payment/model/Keyword.h"

#include <array>
#include <utility>

namespace payment {

KLVSignupFieldType fieldTypeForString(const std::optional<std::string>& type) {
    // The array length is written out, so adding a row means raising it too; otherwise the
    // initialiser does not compile.
    static constexpr std::array<std::pair<std::string_view, KLVSignupFieldType>, 10> kTypes{{
        {"text", KLVSignupFieldTypeText},
        {"textarea", KLVSignupFieldTypeTextArea},
        {"image", KLVSignupFieldTypeImage},
        {"webview", KLVSignupFieldTypeWebView},
        {"label", KLVSignupFieldTypeLabel},
        {"date", KLVSignupFieldTypeDate},
        {"selection", KLVSignupFieldTypeSelection},
        {"upload_image", KLVSignupFieldTypeUploadImage},
        {"credit_card", KLVSignupFieldTypeCreditCard},
        {"date_my", KLVSignupFieldTypeDateMonthYear},
    }};
    if (!type) {
        return KLVSignupFieldTypeUnknown;
    }
    std::string lower = asciiLowercased(*type);
    for (const auto& [name, value] : kTypes) {
        if (lower == name) {
            return value;
        }
    }
    return KLVSignupFieldTypeUnknown;
}

} // namespace payment
