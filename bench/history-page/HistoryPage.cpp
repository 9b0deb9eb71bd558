/*
 * Builds the JSON text of a history page, with values derived from the row index so that the same
 * row count gives the same text.
 */
#include "bench/history-page/HistoryPage.h"

#include <nlohmann/json.hpp>

namespace bench {

namespace {

nlohmann::json row(std::size_t index) {
    std::string number = std::to_string(index);
    return {
        {"id", "7c9e6679-7425-40de-944b-" + std::string(12 - number.size(), '0') + number},
        {"transaction_id", "TX" + number},
        {"amount", 12.5 + static_cast<double>(index % 100)},
        {"currency", "EUR"},
        {"timestamp", "2014-03-30T09:13:00.000Z"},
        {"type", index % 7 == 0 ? "REFUND" : "PAYMENT"},
        {"status", "SUCCESSFUL"},
        {"description", "Coffee and cake"},
        {"card_type", "VISA"},
        {"payment_type", "POS"},
        {"payout_plan", "SINGLE_PAYMENT"},
        {"payout_type", "BANK_ACCOUNT"},
        {"installments_count", 1},
        {"payouts_received", index % 2},
        {"payouts_total", 1},
    };
}

} // namespace

std::string historyPageText(std::size_t rows) {
    nlohmann::json items = nlohmann::json::array();
    for (std::size_t i = 0; i < rows; ++i) {
        items.push_back(row(i));
    }
    return nlohmann::json{{"items", std::move(items)}}.dump();
}

} // namespace bench
