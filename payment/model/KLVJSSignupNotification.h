/*
 * Holds a notification's two texts in the record's value store and reads or writes them by
 * property name. The names used here must stay the same as those in the descriptor table.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>

namespace payment {

// The title and message of a dialog the back end wants shown.
class KLVJSSignupNotification : public JSONRecord<KLVJSSignupNotification> {
public:
    static constexpr const char* kClassName = "KLVJSSignupNotification";

    const TablePtr& jsonDescriptors() const override;

    // None is a possible result for either text, so a caller must handle a notification with only
    // one of them.
    std::optional<std::string> title() const { return stringValue("title"); }
    void setTitle(const std::optional<std::string>& v) { setValue("title", optionalValue(v)); }
    std::optional<std::string> message() const { return stringValue("message"); }
    void setMessage(const std::optional<std::string>& v) { setValue("message", optionalValue(v)); }
};

} // namespace payment
