/*
 * Maps the signup properties to their JSON keys and builds the directive that opens the dashboard
 * when the flow type and the address allow it.
 */
#include "payment/model/KLVJSAccountSignup.h"

namespace payment {

const TablePtr& KLVJSAccountSignup::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"label", D::descriptorForStringWithJsonKey("label", true)},
        {"sessionID", D::descriptorForStringWithJsonKey("session_id", true)},
        {"enforcedNumber", D::descriptorForNumberWithDefaultWithJsonKey("enforced", true)},
        {"statusString", D::descriptorForStringWithJsonKey("status", true)},
        {"flowTypeString", D::descriptorForStringWithDefaultWithJsonKey("signup_flow_type", true)},
        {"urlString", D::descriptorForStringWithDefaultWithJsonKey("url", true)},
    });
    return table;
}

std::shared_ptr<KLVJSSignupDirective> KLVJSAccountSignup::dashboardDirective() const {
    const std::optional<std::string> url = urlString();
    // The address is checked for presence before it is dereferenced. A "dashboard" flow with an
    // empty address gives null, and so does a "dynamic" flow with a good one.
    if (!isFlowTypeDashboard() || !url || url->empty()) {
        return nullptr;
    }
    return KLVJSSignupDirective::directiveDashboardWithURLString(url);
}

} // namespace payment
