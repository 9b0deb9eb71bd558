/*
 * Builds the JSON rules that make the back-end double answer "getNextStep" and
 * "ecommerceCheckout". A builder shapes a result or an error, BackendDouble turns it into a rule
 * for one method, and once() limits it to one answer. slow() instead takes a finished rule and
 * adds to it, so it can wrap what the others return.
 */
#include "tools/backend-double/SignupRules.h"

#include "tools/backend-double/BackendDouble.h"

namespace backenddouble::signup {

using nlohmann::json;

namespace {

json once(json rule) {
    rule["times"] = 1;
    return rule;
}

// The message goes in twice, beside the code and inside "data" with the title. An empty
// fieldValidations leaves "field_validations" out altogether, as refusedPurchase() relies on.
json serverError(long code, const std::string& title, const std::string& message,
                 const json& fieldValidations) {
    json data = {{"title", title}, {"message", message}};
    if (!fieldValidations.empty()) {
        data["field_validations"] = fieldValidations;
    }
    return {{"code", code}, {"message", message}, {"data", data}};
}

} // namespace

json nextStep(const json& step) {
    return once(BackendDouble::resultRule("getNextStep", step));
}

json refusedStep(long code, const std::string& title, const std::string& message,
                 const json& fieldValidations) {
    return once(BackendDouble::errorRule("getNextStep",
                                         serverError(code, title, message, fieldValidations)));
}

json purchase(const std::string& transactionCode) {
    return once(BackendDouble::resultRule(
        "ecommerceCheckout", {{"transaction_id", 1}, {"transaction_code", transactionCode}}));
}

json refusedPurchase(long code, const std::string& title, const std::string& message) {
    return once(BackendDouble::errorRule("ecommerceCheckout",
                                         serverError(code, title, message, json::array())));
}

// Keeps the other keys, so a rule limited to one answer stays so.
json slow(json rule, double seconds) {
    rule["delay"] = seconds;
    return rule;
}

json unreadable(const std::string& method) {
    return {{"rpc", method}, {"body", "<html>gateway timeout</html>"}, {"times", 1}};
}

} // namespace backenddouble::signup
