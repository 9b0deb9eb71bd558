#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace backenddouble {

// Scripted answers of the signup calls, as rules of the back-end double. Each answers once, so
// that a list of them plays a flow in order.
namespace signup {

// "getNextStep" answered with this step (server JSON: "session_id", "screens", ...).
nlohmann::json nextStep(const nlohmann::json& step);
// "getNextStep" refused with the server's error: its texts and the rejected fields as
// {"field_ref", "message"} objects.
nlohmann::json refusedStep(long code, const std::string& title, const std::string& message,
                           const nlohmann::json& fieldValidations = nlohmann::json::array());
// "ecommerceCheckout" answered with the transaction code, or refused with the server's error.
nlohmann::json purchase(const std::string& transactionCode);
nlohmann::json refusedPurchase(long code, const std::string& title, const std::string& message);
// The rule answered only after `seconds`, or with a body that is not JSON.
nlohmann::json slow(nlohmann::json rule, double seconds);
nlohmann::json unreadable(const std::string& method);

} // namespace signup
} // namespace backenddouble
