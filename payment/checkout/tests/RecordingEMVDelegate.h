#pragma once

#include "payment/checkout/KLVEMVReaderAbstractStateMachine.h"
#include "payment/checkout/KLVEMVReaderStateDelegate.h"
#include "platform/dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace payment::test {

// The card reader screen, as a test sees it: every call as a line, in order ("showError:<code>",
// "displayStringForKey:<key>", "presentTransactionProgressScreen:<ref>" with "-" for an empty
// one or none). Like the real screen it owns the machine and lets go of it when it exits.
class RecordingEMVDelegate final : public KLVEMVReaderStateDelegate {
public:
    void startActivityIndicator() override { record("startActivityIndicator"); }
    void stopActivityIndicator() override { record("stopActivityIndicator"); }
    void showCardInsertionAnimation() override { record("showCardInsertionAnimation"); }
    void readerStateMachineDidExit(KLVEMVReaderAbstractStateMachine& machine) override {
        record("readerStateMachineDidExit");
        exitedState = machine.state();
        machineHeld.reset();
    }
    void showError(const platform::Error& error) override {
        record("showError:" + std::to_string(error.code));
    }
    void displayStringForKey(const std::string& key) override {
        record("displayStringForKey:" + key);
    }
    void cardProcessingHasStarted() override { record("cardProcessingHasStarted"); }
    void presentTransactionProgressScreen(
        std::shared_ptr<KLVJSTransactionProgressScreen> screen) override {
        const auto ref = screen ? screen->ref() : std::nullopt;
        record("presentTransactionProgressScreen:" + ref.value_or("-"));
    }

    size_t count(const std::string& call) const {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }

    std::vector<std::string> calls;
    std::shared_ptr<KLVEMVReaderAbstractStateMachine> machineHeld;
    std::optional<KLVEMVReaderState> exitedState;

private:
    void record(std::string call) {
        EXPECT_TRUE(platform::mainQueue().isCurrent()) << call;
        calls.push_back(std::move(call));
    }
};

} // namespace payment::test
