#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace bench {

// A history row as a plain struct, for comparison with the records.
struct PlainRow {
    std::string identifier;
    std::string transactionID;
    double amount = 0;
    std::string currencyCode;
    std::string timestampString;
    std::string typeString;
    std::optional<std::string> statusString;
    std::optional<std::string> transactionDescription;
    std::optional<std::string> cardTypeString;
    std::optional<std::string> paymentTypeString;
    std::optional<std::string> payoutPlanString;
    std::optional<std::string> payoutTypeString;
    std::optional<long long> installmentsNumber;
    std::optional<long long> payoutsReceivedNumber;
    std::optional<long long> payoutsTotalNumber;
};

// The rows of a decoded page with the same checks as the records make: a row missing a
// required value, or holding one of another type, is left out.
std::vector<PlainRow> plainRowsOf(const nlohmann::json& page);

} // namespace bench
