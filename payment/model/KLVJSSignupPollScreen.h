#pragma once

#include "payment/model/KLVJSSignupScreen.h"

namespace payment {

// A waiting screen that asks the back end again after a delay.
class KLVJSSignupPollScreen : public SignupScreenSubclass<KLVJSSignupPollScreen> {
public:
    static constexpr const char* kClassName = "KLVJSSignupPollScreen";

    const TablePtr& jsonDescriptors() const override;

    // Seconds until the back end is asked again.
    std::optional<double> pollingInterval() const { return doubleValue("pollingInterval"); }
    void setPollingInterval(const std::optional<double>& v) {
        setValue("pollingInterval", optionalValue(v));
    }
};

} // namespace payment
