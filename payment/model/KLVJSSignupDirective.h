#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include "platform/foundation/URL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// The native screen an "open_static_screen" directive names.
enum class KLVStaticScreenType {
    None = 0,
    CashPayment = 1,
    Signup = 2,
    Activation = 3,
    CheckoutPreference = 4,
    Dashboard = 5,
    FirmwareUpdate = 6,
};

// The params key under which a screen's analytics code travels with a directive.
inline constexpr const char* KLVJSSignupDirectiveParamsKeyAnalyticsEnum = "boxed_analytics_enum";

// What a button (or a proposal) makes the step controller do next.
class KLVJSSignupDirective : public JSONRecord<KLVJSSignupDirective> {
public:
    static constexpr const char* kClassName = "KLVJSSignupDirective";

    const TablePtr& jsonDescriptors() const override;

    static std::shared_ptr<KLVJSSignupDirective> directiveDismiss();
    // Without a string the directive carries no params.
    static std::shared_ptr<KLVJSSignupDirective>
    directiveDashboardWithURLString(const std::optional<std::string>& urlString);
    static std::shared_ptr<KLVJSSignupDirective>
    directiveDashboardWithURL(const platform::URL& url);
    static std::shared_ptr<KLVJSSignupDirective> directiveFirmwareUpdate(RecordPtr updateInfo);
    static std::shared_ptr<KLVJSSignupDirective> directiveAdyenResults();

    std::optional<std::string> action() const { return stringValue("action"); }
    void setAction(const std::optional<std::string>& v) { setValue("action", optionalValue(v)); }
    std::optional<std::string> urlString() const { return stringValue("urlString"); }
    void setUrlString(const std::optional<std::string>& v) {
        setValue("urlString", optionalValue(v));
    }
    std::optional<std::string> method() const { return stringValue("method"); }
    void setMethod(const std::optional<std::string>& v) { setValue("method", optionalValue(v)); }
    std::optional<std::string> screenRef() const { return stringValue("screenRef"); }
    void setScreenRef(const std::optional<std::string>& v) {
        setValue("screenRef", optionalValue(v));
    }
    // JSON objects; a change always replaces the whole dictionary.
    const Json* params() const { return dictionaryValue("params"); }
    void setParams(const std::optional<Json>& v) { setValue("params", optionalValue(v)); }
    const Json* passThroughParams() const { return dictionaryValue("passThroughParams"); }
    void setPassThroughParams(const std::optional<Json>& v) {
        setValue("passThroughParams", optionalValue(v));
    }

    // A copy of params to change, an empty object when there are none.
    Json paramsMutableCopy() const;
    bool isStaticScreenDirective() const;
    KLVStaticScreenType staticScreenType() const;
    // The dashboard address of a dashboard directive; none for every other directive.
    std::optional<platform::URL> directiveURL() const;

    // The firmware update a firmware-update directive opens. It is a record of the program, not
    // JSON, so it travels beside params and is never written to the back end.
    RecordPtr firmwareUpdateInfo() const { return firmwareUpdateInfo_; }
    void setFirmwareUpdateInfo(RecordPtr info) { firmwareUpdateInfo_ = std::move(info); }

    // 0 unless params hold a number under KLVJSSignupDirectiveParamsKeyAnalyticsEnum.
    uint64_t analyticsScreen() const;
    void setAnalyticsScreen(uint64_t screen);

    // Compared exactly: the gateway's own action name.
    bool isDirectiveAdyenResults() const;

private:
    RecordPtr firmwareUpdateInfo_;
};

} // namespace payment
