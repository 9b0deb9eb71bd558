/*
 * Test double that captures analytics calls: while an object of it exists, it is the shared
 * instance, and each report the code under test makes is appended to one list in the order of the
 * calls, ready to be compared whole.
 */
#pragma once

#include "payment/NRVUIElements/KLVAnalytics.h"

#include <string>
#include <vector>

namespace payment::test {

// A tracking tool attached for as long as it lives, keeping each report as a line:
// "screen 18", "event 7 22 <label>", "checkout 2 <label>", "speed negotiation".
class RecordingAnalytics final : public KLVAnalytics {
public:
    RecordingAnalytics() { KLVAnalytics::setSharedInstance(this); }
    // Detaches without restoring an earlier instance, so two recorders must not overlap: the end
    // of one would cut off the other.
    ~RecordingAnalytics() override { KLVAnalytics::setSharedInstance(nullptr); }
    // A copy would detach the shared instance when it was destroyed, while the original was still
    // recording.
    RecordingAnalytics(const RecordingAnalytics&) = delete;
    RecordingAnalytics& operator=(const RecordingAnalytics&) = delete;

    void updateCurrentScreen(unsigned screen) override {
        lines.push_back("screen " + std::to_string(screen));
    }
    void logEvent(unsigned event, unsigned action, const std::string& label,
                  const std::any&) override {
        // The extra payload is left out of the line, so tests cannot check it here.
        lines.push_back("event " + std::to_string(event) + " " + std::to_string(action) + " " +
                        label);
    }
    void logCheckoutWithAction(unsigned action, const std::string& label,
                               const std::any&) override {
        lines.push_back("checkout " + std::to_string(action) + " " + label);
    }
    void logSpeedNegotiationWithDuration(const std::any&, const std::any&, const std::any&,
                                         const std::any&) override {
        lines.push_back("speed negotiation");
    }

    std::vector<std::string> lines;
};

} // namespace payment::test
