#pragma once

#include "payment/webservice/tests/CashierFixture.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment::test {

// A catalogue completion's result as JSON, so that calls of every shape fit one table:
// records as they would be written, lists as arrays of them, none as null.
template <class T> nlohmann::json described(const std::shared_ptr<T>& record) {
    return record ? record->proxyForJson() : nlohmann::json();
}
template <class T>
nlohmann::json described(const std::optional<std::vector<std::shared_ptr<T>>>& records) {
    if (!records) {
        return nlohmann::json();
    }
    nlohmann::json out = nlohmann::json::array();
    for (const auto& record : *records) {
        out.push_back(described(record));
    }
    return out;
}
template <class T> nlohmann::json described(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json();
}
inline nlohmann::json described(bool value) {
    return value;
}

// Whether every member `expected` names is in `actual` with that value (objects recursively;
// arrays member by member and of the same length).
bool containsSubset(const nlohmann::json& actual, const nlohmann::json& expected);

// What a catalogue completion received, described.
struct Seen {
    int times = 0;
    nlohmann::json outcome;
    std::optional<platform::Error> error;
};
using Finish = std::function<void(nlohmann::json outcome, const std::optional<platform::Error>&)>;
using CatalogueCall = std::function<void(NRVCashierWebService&, Finish)>;

// The cashier on the double, logged in with "token-1".
class CatalogueFixture : public CashierFixture {
protected:
    void SetUp() override;

    // Makes the call and keeps what its completion receives.
    std::shared_ptr<Seen> start(const CatalogueCall& call);
    bool waitFor(const Seen& seen);
    // Makes the call and waits for its completion.
    Seen run(const CatalogueCall& call);
};

// A completion of any catalogue shape that describes its result to `finish`.
inline auto finishing(Finish finish) {
    return [finish](const auto& result, const std::optional<platform::Error>& error) {
        finish(described(result), error);
    };
}

} // namespace payment::test
