#pragma once

#include "payment/webservice/JSONRPCResponseHandler.h"
#include "payment/webservice/JSONRPCService.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "tools/backend-double/BackendDouble.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace payment::test {

// What reached a completion.
struct Outcome {
    bool done = false;
    std::string callId;
    Value result;
    std::optional<platform::Error> error;
};

// The test program's one back-end double, started on first use (its certificates take a moment
// to make).
backenddouble::BackendDouble& sharedBackendDouble();

// One back-end double for the whole test program (its certificates take a moment to make),
// emptied before each test; a JSON-RPC 2.0 service on its API that trusts the double's
// authority and pins its chain; the main queue on a virtual clock.
class BackendFixture : public ::testing::Test {
protected:
    static constexpr const char* vendorIdentifier = "4F2A9C1E-77B0-4C55-9E1A-0D3B5A6C7E80";

    void SetUp() override;
    // Lets transfers the test gave up on end, so that none outlives the test program.
    void TearDown() override;

    static backenddouble::BackendDouble& backend();
    platform::HttpsTrust pinnedTrust() const;

    // Sends the call with `handler` (a fresh one when none) and keeps what it delivers.
    std::shared_ptr<Outcome> send(const std::shared_ptr<JSONRPCMethodCall>& call,
                                  std::shared_ptr<JSONRPCResponseHandler> handler = nullptr,
                                  ResultClass resultClass = {});
    // Runs the main queue until the outcome is delivered (virtual time stands still).
    bool waitFor(const Outcome& outcome);

    platform::HeadlessLoop loop;
    std::shared_ptr<JSONRPCService> service;
};

} // namespace payment::test
