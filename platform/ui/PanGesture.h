#pragma once

#include "platform/ui/GestureRecognizer.h"

#include <deque>

namespace platform::ui {

// Begins once the finger has moved `minimumDistance` points; reports the movement since the
// start (translation) and how fast the finger went lately (velocity, points per second on the
// main queue's clock; zero when no time passed between the last moves).
class PanGesture : public GestureRecognizer {
public:
    static constexpr double minimumDistance = 10;

    using GestureRecognizer::GestureRecognizer;

    // In `view`'s coordinate axes (null: the window's).
    Point translationIn(const View* view) const;
    void setTranslation(Point translation, const View* view);
    Point velocityIn(const View* view) const;

    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    void touchesCancelled(const Touch& t) override;
    void reset() override;

private:
    struct Sample {
        TimePoint time;
        Point location;
    };
    void record(Point location);
    bool farEnough() const;

    Point start_;
    Point current_;
    std::deque<Sample> samples_;
};

} // namespace platform::ui
