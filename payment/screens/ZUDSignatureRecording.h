#pragma once

#include "payment/model/Value.h"
#include "platform/dispatch/Clock.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace payment {

// What the pad keeps of a signature as data: the strokes of the current try with the time of
// each point since the try's first stroke began, how many points were counted, and how many
// tries there were. It builds the record the back end receives.
class ZUDSignatureRecording {
public:
    // More counted points than this make a try too long.
    static constexpr uint64_t pointLimit = 500;

    // What a step of the recording asks its owner to pass on.
    enum class Event { none, firstStroke, turnedInvalid };

    // Starts a new stroke; `firstStroke` when the try had none (the try's clock starts now).
    Event startStroke(platform::TimePoint now);
    // Counts the point and, unless it is exactly (0, 0), records it in the last stroke;
    // nothing once the try is too long. `turnedInvalid` at the point that passes the limit.
    Event append(platform::ui::Point location, platform::TimePoint now);
    // The try's latest valid stroke ended now.
    void markStrokeEnded(platform::TimePoint now);
    // A new try: no strokes, no points, one more try; the start date and time spent stay.
    void clear();

    bool isTooLong() const { return numPoints_ > pointLimit; }
    size_t numberOfStrokes() const { return touchSegments_.size(); }
    unsigned numberOfTries() const { return numberOfTries_; }
    void setNumberOfTries(unsigned tries) { numberOfTries_ = tries; }
    std::optional<platform::TimePoint> startDate() const { return startDate_; }
    // Zero or negative: minus the seconds from the start of the try to its latest valid
    // stroke's end.
    double timeIntervalSpent() const { return timeIntervalSpent_; }
    const std::vector<std::vector<platform::ui::Point>>& touchSegments() const {
        return touchSegments_;
    }

    // {"gesture": [[x, y, t, ...], ...], "tries", "time", "stroke_width": 4.0, "version": 2}
    Json record() const;

private:
    int32_t millisecondsSinceStart(platform::TimePoint now) const;

    std::vector<std::vector<platform::ui::Point>> touchSegments_;
    std::vector<int32_t> touchTimeIntervals_;
    uint64_t numPoints_ = 0;
    unsigned numberOfTries_ = 1;
    std::optional<platform::TimePoint> startDate_;
    double timeIntervalSpent_ = 0;
};

} // namespace payment
