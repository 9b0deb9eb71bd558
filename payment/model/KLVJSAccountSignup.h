/*
 * Keeps the signup values as they are stored and answers which flow applies and whether signup is
 * enforced. Accessors go through named properties that must match the descriptor table, and the
 * flow tests compare the stored text. dashboardDirective builds on isFlowTypeDashboard, and
 * KLVJSAccountDetails uses these answers to decide whether signup must be resumed.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSSignupDirective.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// How far the merchant's signup has come and how it is to be resumed.
class KLVJSAccountSignup : public JSONRecord<KLVJSAccountSignup> {
public:
    static constexpr const char* kClassName = "KLVJSAccountSignup";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> label() const { return stringValue("label"); }
    void setLabel(const std::optional<std::string>& v) { setValue("label", optionalValue(v)); }
    std::optional<std::string> sessionID() const { return stringValue("sessionID"); }
    void setSessionID(const std::optional<std::string>& v) {
        setValue("sessionID", optionalValue(v));
    }
    // The stored JSON value itself; isEnforced() reads the same property as a yes or no.
    const Json* enforcedNumber() const { return numberValue("enforcedNumber"); }
    void setEnforcedNumber(const std::optional<Json>& v) {
        setValue("enforcedNumber", optionalValue(v));
    }
    std::optional<std::string> statusString() const { return stringValue("statusString"); }
    void setStatusString(const std::optional<std::string>& v) {
        setValue("statusString", optionalValue(v));
    }
    std::optional<std::string> flowTypeString() const { return stringValue("flowTypeString"); }
    void setFlowTypeString(const std::optional<std::string>& v) {
        setValue("flowTypeString", optionalValue(v));
    }
    // Used by dashboardDirective() for the dashboard flow only.
    std::optional<std::string> urlString() const { return stringValue("urlString"); }
    void setUrlString(const std::optional<std::string>& v) {
        setValue("urlString", optionalValue(v));
    }

    // An absent value counts as not enforced.
    bool isEnforced() const { return boolValue("enforcedNumber").value_or(false); }
    // Compares the exact text, case included: "Dynamic" is not dynamic. An absent flow type equals
    // neither name, so both flow tests are then false.
    bool isFlowTypeDynamic() const { return flowTypeString() == "dynamic"; }
    bool isFlowTypeDashboard() const { return flowTypeString() == "dashboard"; }
    // The dashboard to open for a dashboard signup with an address; none otherwise.
    std::shared_ptr<KLVJSSignupDirective> dashboardDirective() const;
};

} // namespace payment
