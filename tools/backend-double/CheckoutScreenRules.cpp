/*
 * Makes the answers of the checkout calls as rules for the scripted back end. The result object is
 * built in one place, so checkout, status and cancel answers carry the same transaction and differ
 * in status and screens.
 */
#include "tools/backend-double/CheckoutScreenRules.h"

#include "tools/backend-double/BackendDouble.h"

namespace backenddouble {

using nlohmann::json;

// Only status "11" sets tx_result to 1; a pending "30" gets 0 just like a failed "20".
json CheckoutScreenRules::result(const std::string& status, const json& screens) {
    return {{"transaction_id", 4711},
            {"transaction_code", "TC-4711"},
            {"status", status},
            {"transaction", {{"tx_code", "TC-4711"}, {"tx_result", status == "11" ? 1 : 0}}},
            {"screens", screens}};
}

std::vector<json> CheckoutScreenRules::checkout(const std::string& status, const json& screens) {
    return {BackendDouble::resultRule("checkout", result(status, screens)),
            BackendDouble::resultRule("confirmCheckout", result(status, screens))};
}

std::vector<json> CheckoutScreenRules::statusSeries(int pending, const std::string& finalStatus,
                                                    const json& screens) {
    json waiting = BackendDouble::resultRule("getTransactionStatus", result("30"));
    std::vector<json> rules;
    // Without a final status the pending rule gets no limit, and the count and the screens passed
    // in are ignored.
    if (finalStatus.empty()) {
        rules.push_back(waiting);
        return rules;
    }
    // The limit lets the second rule take over, so the order of the two matters: 2 pending and
    // then "11" answers "30", "30", "11".
    waiting["times"] = pending;
    rules.push_back(waiting);
    rules.push_back(
        BackendDouble::resultRule("getTransactionStatus", result(finalStatus, screens)));
    return rules;
}

json CheckoutScreenRules::cancel(const std::string& status, const json& screens) {
    return BackendDouble::resultRule("cancelCheckout", result(status, screens));
}

// Takes the id from the caller, unlike the other answers, whose id is fixed at 4711.
json CheckoutScreenRules::receipt(long long transactionId) {
    return BackendDouble::resultRule("requestReceipt", {{"transaction_id", transactionId}});
}

} // namespace backenddouble
