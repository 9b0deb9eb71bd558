#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

// Recognised when the touch lifts near where it went down, `numberOfTapsRequired` times in
// quick succession. A touch held too long or moved too far is no tap.
class TapGesture : public GestureRecognizer {
public:
    // Longest press, and longest pause between taps, that still count.
    static constexpr double maximumTapSeconds = 0.35;
    // How far a finger may wander during a tap, in points.
    static constexpr double allowableMovement = 10;

    using GestureRecognizer::GestureRecognizer;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }

    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    void touchesCancelled(const Touch& t) override;
    void reset() override;

private:
    bool wandered(const Touch& t) const;

    int tapsRequired_ = 1;
    int taps_ = 0;
    Point start_;
};

} // namespace platform::ui
