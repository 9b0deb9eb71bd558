/*
 * Replaces the step controller in signature screen tests. Pay and cancel both end in one handler,
 * which at first appends to the list of directions; a test reads that list or installs its own
 * handler.
 */
#pragma once

#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/screens/ZUDSignatureVCDelegate.h"

#include <optional>
#include <string>
#include <vector>

namespace payment::test {

// The checkout's step controller as the signature screen meets it: it hears the screen's
// decisions and turns them into directions, which it records.
class SignatureStepControllerDouble final : public KLVCheckoutStepController,
                                            public ZUDSignatureVCDelegate {
public:
    struct Direction {
        long direction;
        std::optional<Json> parameters;
        std::optional<std::string> methodName;
    };

    SignatureStepControllerDouble() {
        handler_ = [this](long direction, std::optional<Json> parameters,
                          std::optional<std::string> method) {
            directions.push_back({direction, std::move(parameters), std::move(method)});
        };
    }

    // Replaces the recording handler, so directions stops growing from then on. An empty handler
    // is allowed, as both taps check before calling.
    void setDirectionHandlerBlock(DirectionHandler handler) override {
        handler_ = std::move(handler);
    }
    bool insertScreensFromJSONArray(const Json&, const std::string&) override { return true; }
    Json passThroughParamsReset(bool) override { return Json::object(); }
    void dismissCheckoutFlowWithSDKErrorCode(long) override {}

    // Notes only whether an image came, and does so before the handler check, so imagesHanded
    // grows even without a handler. The signature travels nested as tx.signature.
    void signatureVCDidTapPay(ZUDSignatureVC&, const void*, const Json& signature,
                              const platform::ui::Image::Ptr& image) override {
        imagesHanded.push_back(image != nullptr);
        if (handler_) {
            handler_(KLVDirectionUserDecided, Json{{"tx", {{"signature", signature}}}},
                     "send_signature");
        }
    }
    // Uses the same direction code as paying; the method name and the parameters tell the two
    // apart.
    void signatureVCDidTapCancel(ZUDSignatureVC&, const void*) override {
        if (handler_) {
            handler_(KLVDirectionUserDecided, Json{{"reason", "cancellation_by_user"}}, "cancel");
        }
    }

    std::vector<Direction> directions;
    std::vector<bool> imagesHanded;

private:
    DirectionHandler handler_;
};

} // namespace payment::test
