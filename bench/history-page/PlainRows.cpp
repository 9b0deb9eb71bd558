/*
 * Turns a decoded history page into plain structs. Each item is checked and copied field by field:
 * a required field that fails its check drops the row, while an optional one just stays empty. The
 * page itself is only read, so the structs own copies of their strings.
 */
#include "bench/history-page/PlainRows.h"

namespace bench {

namespace {

using Json = nlohmann::json;

bool required(const Json& row, const char* key, std::string& out) {
    auto found = row.find(key);
    if (found == row.end() || !found->is_string()) {
        return false;
    }
    found->get_to(out);
    return true;
}

void optional(const Json& row, const char* key, std::optional<std::string>& out) {
    auto found = row.find(key);
    if (found != row.end() && found->is_string()) {
        out = found->get<std::string>();
    }
}

void optional(const Json& row, const char* key, std::optional<long long>& out) {
    auto found = row.find(key);
    // A number written with a fraction, such as 1.0, is not an integer to the parser and leaves
    // the field empty.
    if (found != row.end() && found->is_number_integer()) {
        out = found->get<long long>();
    }
}

std::optional<PlainRow> plainRowOf(const Json& row) {
    PlainRow out;
    // Looking up a key in a value that is not an object gives end(), so this may come before the
    // is_object check.
    auto amount = row.find("amount");
    if (!row.is_object() || amount == row.end() || !amount->is_number() ||
        !required(row, "id", out.identifier) ||
        !required(row, "transaction_id", out.transactionID) ||
        !required(row, "currency", out.currencyCode) ||
        !required(row, "timestamp", out.timestampString) ||
        !required(row, "type", out.typeString)) {
        return std::nullopt;
    }
    out.amount = amount->get<double>();
    optional(row, "status", out.statusString);
    optional(row, "description", out.transactionDescription);
    optional(row, "card_type", out.cardTypeString);
    optional(row, "payment_type", out.paymentTypeString);
    optional(row, "payout_plan", out.payoutPlanString);
    optional(row, "payout_type", out.payoutTypeString);
    optional(row, "installments_count", out.installmentsNumber);
    optional(row, "payouts_received", out.payoutsReceivedNumber);
    optional(row, "payouts_total", out.payoutsTotalNumber);
    return out;
}

} // namespace

std::vector<PlainRow> plainRowsOf(const Json& page) {
    std::vector<PlainRow> rows;
    auto items = page.find("items");
    if (items == page.end() || !items->is_array()) {
        return rows;
    }
    // Room is reserved for every item, so rows that are dropped below still count in the capacity.
    rows.reserve(items->size());
    for (const Json& row : *items) {
        if (auto plain = plainRowOf(row)) {
            rows.push_back(std::move(*plain));
        }
    }
    return rows;
}

} // namespace bench
