/*
 * Holds a switch as a JSON record: the accessors have no data members behind them but read and
 * write the record's values by property name. Those names must match the ones in the table from
 * jsonDescriptors(), which ties them to the JSON keys.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSSignupDirective.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The switch of an information screen and what toggling it does.
class KLVJSSwitchControl : public JSONRecord<KLVJSSwitchControl> {
public:
    static constexpr const char* kClassName = "KLVJSSwitchControl";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> ref() const { return stringValue("ref"); }
    void setRef(const std::optional<std::string>& v) { setValue("ref", optionalValue(v)); }
    // The switch's initial state.
    const Json* defaultValue() const { return numberValue("defaultValue"); }
    // The state is passed as a JSON value to match the getter, which hands out the number as JSON
    // and not as a bool.
    void setDefaultValue(const std::optional<Json>& v) {
        setValue("defaultValue", optionalValue(v));
    }
    std::optional<std::string> text() const { return stringValue("text"); }
    void setText(const std::optional<std::string>& v) { setValue("text", optionalValue(v)); }
    std::shared_ptr<KLVJSSignupDirective> directive() const {
        return recordValue<KLVJSSignupDirective>("directive");
    }
    void setDirective(const std::shared_ptr<KLVJSSignupDirective>& v) {
        setValue("directive", optionalRecord(v));
    }
};

} // namespace payment
