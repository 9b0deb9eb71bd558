#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace backenddouble {

// Rules for the back-end calls of the checkout screens that take cash, text-message payments
// and receipts. Statuses are the back end's texts: "11" paid, "20" failed, "30" pending.
struct CheckoutScreenRules {
    // A checkout answer of this status and screens, as both "checkout" and "confirmCheckout"
    // give it.
    static std::vector<nlohmann::json>
    checkout(const std::string& status, const nlohmann::json& screens = nlohmann::json::array());
    // "getTransactionStatus" answered `pending` times with "30", then with `finalStatus` and
    // the screens (no final rule when `finalStatus` is empty: pending for ever).
    static std::vector<nlohmann::json>
    statusSeries(int pending, const std::string& finalStatus,
                 const nlohmann::json& screens = nlohmann::json::array());
    // "cancelCheckout" answered with this status and screens.
    static nlohmann::json cancel(const std::string& status,
                                 const nlohmann::json& screens = nlohmann::json::array());
    // "requestReceipt" answered with the transaction's id.
    static nlohmann::json receipt(long long transactionId);
    // The result object of a checkout answer.
    static nlohmann::json result(const std::string& status,
                                 const nlohmann::json& screens = nlohmann::json::array());
};

} // namespace backenddouble
