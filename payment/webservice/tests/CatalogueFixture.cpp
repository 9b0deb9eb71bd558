/*
 * Runs catalogue calls for the tests and records what their completions receive, so that results
 * of different shapes can be compared as JSON. run() builds on start() and waitFor(), while a test
 * that must act in between can use those two itself.
 */
#include "payment/webservice/tests/CatalogueFixture.h"

namespace payment::test {

bool containsSubset(const nlohmann::json& actual, const nlohmann::json& expected) {
    // An empty expected object matches any object, but an empty expected array matches only an
    // empty one.
    if (expected.is_object()) {
        if (!actual.is_object()) {
            return false;
        }
        for (const auto& [key, value] : expected.items()) {
            auto member = actual.find(key);
            if (member == actual.end() || !containsSubset(*member, value)) {
                return false;
            }
        }
        return true;
    }
    if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size()) {
            return false;
        }
        for (size_t i = 0; i < expected.size(); ++i) {
            if (!containsSubset(actual[i], expected[i])) {
                return false;
            }
        }
        return true;
    }
    return actual == expected;
}

void CatalogueFixture::SetUp() {
    CashierFixture::SetUp();
    webService->setAccessToken("token-1");
}

std::shared_ptr<Seen> CatalogueFixture::start(const CatalogueCall& call) {
    // Shared with the completion, so a late call still writes to a live record.
    auto seen = std::make_shared<Seen>();
    call(*webService, [seen](nlohmann::json outcome, const std::optional<platform::Error>& error) {
        ++seen->times;
        seen->outcome = std::move(outcome);
        seen->error = error;
    });
    return seen;
}

bool CatalogueFixture::waitFor(const Seen& seen) {
    return loop.runUntil([&] { return seen.times > 0; });
}

Seen CatalogueFixture::run(const CatalogueCall& call) {
    auto seen = start(call);
    EXPECT_TRUE(waitFor(*seen));
    // Waiting ends at the first completion, so this catches a second one that ran by then.
    EXPECT_EQ(seen->times, 1);
    return *seen;
}

} // namespace payment::test
