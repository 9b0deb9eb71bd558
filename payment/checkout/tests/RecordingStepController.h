#pragma once

#include "payment/checkout/KLVPaymentDialogStepController.h"
#include "platform/dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace payment::test {

// The screens of the layer above, as a test sees them: which screens the engine asked for, in
// order, and what it was told; a test plays the user through `direct`. Used on the main queue.
class RecordingStepController final : public KLVPaymentDialogStepController {
public:
    struct Insertion {
        Json screens;
        std::string firstScreenKey;
    };

    void setDirectionHandlerBlock(DirectionHandler handler) override {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        handler_ = std::move(handler);
        ++handlerSettings;
    }
    bool insertScreensFromJSONArray(const Json& screens,
                                    const std::string& presentScreenWithKey) override {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        insertions.push_back({screens, presentScreenWithKey});
        return acceptsScreens;
    }
    Json passThroughParamsReset(bool reset) override {
        Json params = passThroughParams;
        if (reset) {
            passThroughParams = Json::object();
        }
        return params;
    }
    void dismissCheckoutFlowWithSDKErrorCode(long code) override {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        dismissedWithCodes.push_back(code);
    }

    // What a screen does on a decision or when it is left; false when no handler is set.
    bool direct(bool exit, std::optional<Json> parameters = std::nullopt,
                std::optional<std::string> methodName = std::nullopt) {
        if (!handler_) {
            return false;
        }
        handler_(exit, std::move(parameters), std::move(methodName));
        return true;
    }
    bool hasHandler() const { return static_cast<bool>(handler_); }
    // The refs of the first screens asked for, in order.
    std::vector<std::string> firstScreenKeys() const {
        std::vector<std::string> keys;
        for (const auto& insertion : insertions) {
            keys.push_back(insertion.firstScreenKey);
        }
        return keys;
    }

    bool acceptsScreens = true;
    Json passThroughParams = Json::object();
    std::vector<Insertion> insertions;
    std::vector<long> dismissedWithCodes;
    int handlerSettings = 0;

private:
    DirectionHandler handler_;
};

} // namespace payment::test
