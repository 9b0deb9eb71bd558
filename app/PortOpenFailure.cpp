/*
 * Tells the merchant that a printer port did not open, with advice chosen by the port name's
 * prefix, and offers a retry. The message is logged at once, while the alert is queued for the
 * main queue. A delegate that owns itself carries the retry until a button is pressed.
 */
#include "app/PortOpenFailure.h"

#include "app/MerchantAlert.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

// Must match the place of "Retry" after "OK" in the alert made below.
constexpr long kRetryIndex = 1;

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // Only the text is raised to upper case, so the prefix must be given in capitals:
               // "tcp:" matches "TCP:". The cast is needed because `toupper` is undefined for
               // negative char values.
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

// Keeps itself until the merchant answers: the alert holds its delegate weakly.
class RetryDelegate : public platform::ui::AlertViewDelegate {
public:
    static std::shared_ptr<RetryDelegate> make(std::function<void()> retry) {
        auto delegate = std::make_shared<RetryDelegate>(std::move(retry));
        // Without this reference the delegate would be gone as soon as the queued task ends.
        delegate->self_ = delegate;
        return delegate;
    }
    explicit RetryDelegate(std::function<void()> retry) : retry_(std::move(retry)) {}

    void alertViewClickedButtonAtIndex(platform::ui::AlertView&, long index) override {
        // Ends the self-reference for either button, yet keeps the object alive until `retry_` has
        // returned.
        auto keep = std::move(self_);
        if (index == kRetryIndex && retry_) {
            retry_();
        }
    }

private:
    std::function<void()> retry_;
    std::shared_ptr<RetryDelegate> self_;
};

} // namespace

std::string portOpenFailureMessage(const std::string& portName) {
    if (portName.empty()) {
        return "No printer port is chosen. Choose the printer again in printer set-up.";
    }
    const std::string didNotAnswer = "The printer at \"" + portName + "\" did not answer. ";
    if (startsWithNoCase(portName, "TCP:")) {
        return didNotAnswer + "Check that it is switched on, that its network cable is plugged "
                              "in or it is on the till's network, and that the address in "
                              "printer set-up is its address.";
    }
    // Both prefixes need a test, as "BLE:" does not begin with "BT:".
    if (startsWithNoCase(portName, "BT:") || startsWithNoCase(portName, "BLE:")) {
        return didNotAnswer + "Check that it is switched on and within reach, that it is paired "
                              "with this computer, and that it is the printer chosen in printer "
                              "set-up.";
    }
    return didNotAnswer + "Check that it is switched on, that its cable is plugged in at both "
                          "ends, and that it is the printer chosen in printer set-up.";
}

void showPortOpenFailure(const std::string& portName, std::function<void()> retry) {
    std::string message = portOpenFailureMessage(portName);
    platform::log(merchantAlertLine(kFailToOpenPort, message));
    platform::mainQueue().async([message, retry = std::move(retry)] {
        auto delegate = RetryDelegate::make(retry);
        platform::ui::AlertView::create(kFailToOpenPort, message, delegate, "OK", {"Retry"})
            ->show();
    });
}
