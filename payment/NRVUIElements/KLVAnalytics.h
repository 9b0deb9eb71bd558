#pragma once

#include <any>
#include <string>

namespace payment {

// The screens' numbers for `updateCurrentScreen`.
enum KLVAnalyticsScreen : unsigned {
    KLVAnalyticsScreenActivationCodeEntry = 1,
    KLVAnalyticsScreenCardReader = 4,
    KLVAnalyticsScreenCashTender = 5,
    KLVAnalyticsScreenPaymentOptions = 14,
    KLVAnalyticsScreenSignature = 17,
    KLVAnalyticsScreenReceiptRequest = 18,
    KLVAnalyticsScreenCheckoutPreferences = 19,
};

// The event categories of `logEvent`.
enum KLVAnalyticsEvent : unsigned {
    KLVAnalyticsEventFirmwareUpdate = 4,
    KLVAnalyticsEventReceiptRequest = 7,
};

// The actions of `logEvent` and `logCheckoutWithAction`.
enum KLVAnalyticsAction : unsigned {
    KLVAnalyticsActionCheckoutDismissed = 2,
    KLVAnalyticsActionTipNone = 12,
    KLVAnalyticsActionTipCustomAmount = 13,
    KLVAnalyticsActionTipRate = 14,
    KLVAnalyticsActionFirmwareUpdateCanceled = 15,
    KLVAnalyticsActionFirmwareUpdateFailed = 16,
    KLVAnalyticsActionFirmwareUpdateSucceeded = 17,
    KLVAnalyticsActionReceiptSent = 22,
    KLVAnalyticsActionReceiptSkipped = 23,
};

// The labels of the checkout's dismissal and of a firmware update's connection.
inline constexpr const char* kKLVAnalyticsLabelScreenSkippable = "screen_skippable";
inline constexpr const char* kKLVAnalyticsLabelUserCanceled = "user_canceled";
inline constexpr const char* kKLVAnalyticsLabelCable = "CABLE";
inline constexpr const char* kKLVAnalyticsLabelBluetoothLE = "BLUETOOTH_LE";

// Where screen views and actions are reported. Nothing records them: no tracking tool is
// attached, so the shared instance is null and callers send their reports to nothing. A tool
// attached with `setSharedInstance` receives them.
class KLVAnalytics {
public:
    virtual ~KLVAnalytics() = default;

    static KLVAnalytics* sharedInstance() { return attached(); }
    // Not owned; none detaches.
    static void setSharedInstance(KLVAnalytics* analytics) { attached() = analytics; }

    virtual void configureUnderlyingTrackingTool() {}
    virtual void updateCurrentScreen(unsigned /*screen*/) {}
    virtual void resetCurrentScreen() {}
    virtual void endCurrentSession() {}
    virtual void logEvent(unsigned /*event*/, unsigned /*action*/, const std::string& /*label*/,
                          const std::any& /*value*/) {}
    virtual void logCheckoutWithAction(unsigned /*action*/, const std::string& /*label*/,
                                       const std::any& /*value*/) {}
    virtual void logSpeedNegotiationWithDuration(const std::any& /*duration*/,
                                                 const std::any& /*merchantCode*/,
                                                 const std::any& /*recvDivider*/,
                                                 const std::any& /*sendDivider*/) {}

private:
    static KLVAnalytics*& attached() {
        static KLVAnalytics* analytics = nullptr;
        return analytics;
    }
};

// Sends `report` to the attached tool, if any.
template <class Report> void reportToAnalytics(const Report& report) {
    if (auto* analytics = KLVAnalytics::sharedInstance()) {
        report(*analytics);
    }
}

} // namespace payment
