#pragma once

#include <any>
#include <string>

namespace payment {

// Where screen views and actions are reported. Nothing records them: the shared instance is
// null, and every report is empty, so callers send them to nothing.
class KLVAnalytics {
public:
    static KLVAnalytics* sharedInstance() { return nullptr; }

    void configureUnderlyingTrackingTool() {}
    void updateCurrentScreen(unsigned /*screen*/) {}
    void resetCurrentScreen() {}
    void endCurrentSession() {}
    void logEvent(unsigned /*event*/, unsigned /*action*/, const std::string& /*label*/,
                  const std::any& /*value*/) {}
    void logCheckoutWithAction(unsigned /*action*/, const std::string& /*label*/,
                               const std::any& /*value*/) {}
    void logSpeedNegotiationWithDuration(const std::any& /*duration*/,
                                         const std::any& /*merchantCode*/,
                                         const std::any& /*recvDivider*/,
                                         const std::any& /*sendDivider*/) {}
};

} // namespace payment
