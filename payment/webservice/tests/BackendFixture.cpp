/*
 * Runs web-service tests against one back-end double that the whole test program shares. SetUp
 * empties the double's rules and recorded requests before it builds a service on the double's
 * address, send() gives that service a call whose completion fills an Outcome, and waitFor() turns
 * the main queue until that Outcome is done. TearDown goes on turning the loop until no transfer
 * is in flight.
 */
#include "payment/webservice/tests/BackendFixture.h"

#include "payment/webservice/PersistentIdentifier.h"

namespace payment::test {

backenddouble::BackendDouble& sharedBackendDouble() {
    static backenddouble::BackendDouble double_;
    // As a function-local static this runs start() once, so a failed start is remembered and each
    // later call fails the expectation again.
    static bool started = double_.start().ok();
    EXPECT_TRUE(started) << "the back-end double did not start";
    return double_;
}

backenddouble::BackendDouble& BackendFixture::backend() {
    return sharedBackendDouble();
}

void BackendFixture::SetUp() {
    PersistentIdentifier::setVendorIdentifier([] { return std::string(vendorIdentifier); });
    backend().setRules(nlohmann::json::array());
    backend().clearRequests();
    service = JSONRPCService::serviceWithURL(backend().apiURL(), 2);
    service->setTrust(pinnedTrust());
}

void BackendFixture::TearDown() {
    EXPECT_TRUE(loop.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; }));
}

platform::HttpsTrust BackendFixture::pinnedTrust() const {
    return {backend().authorityFile(), {}, backend().chainFingerprints()};
}

std::shared_ptr<Outcome> BackendFixture::send(const std::shared_ptr<JSONRPCMethodCall>& call,
                                              std::shared_ptr<JSONRPCResponseHandler> handler,
                                              ResultClass resultClass) {
    // The completion shares ownership of the outcome, so an answer that arrives after the test has
    // let go of it still has somewhere to write.
    auto outcome = std::make_shared<Outcome>();
    if (!handler) {
        handler = JSONRPCResponseHandler::create();
    }
    handler->setCompletionBlock(
        [outcome](const JSONRPCMethodCall& c, const Value& result,
                  const std::optional<platform::Error>& error) {
            EXPECT_FALSE(outcome->done) << "a call was delivered twice";
            EXPECT_TRUE(platform::mainQueue().isCurrent());
            outcome->done = true;
            outcome->callId = c.uuid();
            outcome->result = result;
            outcome->error = error;
        },
        resultClass);
    service->callMethod(call, handler);
    return outcome;
}

bool BackendFixture::waitFor(const Outcome& outcome) {
    return loop.runUntil([&] { return outcome.done; });
}

} // namespace payment::test
