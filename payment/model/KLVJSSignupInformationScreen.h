/*
 * Gives typed access to what an information screen holds beyond the common screen values. The
 * accessors keep no data of their own: they go through the record's value store by property name,
 * so those names must match the ones in jsonDescriptors.
 */
#pragma once

#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/KLVJSSwitchControl.h"

namespace payment {

// A page of text or a web address, with an optional switch.
class KLVJSSignupInformationScreen : public SignupScreenSubclass<KLVJSSignupInformationScreen> {
public:
    static constexpr const char* kClassName = "KLVJSSignupInformationScreen";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> url() const { return stringValue("url"); }
    void setUrl(const std::optional<std::string>& v) { setValue("url", optionalValue(v)); }
    std::optional<std::string> text() const { return stringValue("text"); }
    void setText(const std::optional<std::string>& v) { setValue("text", optionalValue(v)); }
    // Looked up by the property name switchControl; the JSON key switch_control belongs to the
    // descriptor table.
    std::shared_ptr<KLVJSSwitchControl> switchControl() const {
        return recordValue<KLVJSSwitchControl>("switchControl");
    }
    void setSwitchControl(const std::shared_ptr<KLVJSSwitchControl>& v) {
        setValue("switchControl", optionalRecord(v));
    }
};

} // namespace payment
