/*
 * Collects the strokes and timings of a signature and builds the record from them. A try runs
 * through startStroke, append for each point and markStrokeEnded; clear begins the next one.
 * Points are grouped by stroke while their times form one flat list in the same order.
 */
#include "payment/screens/ZUDSignatureRecording.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace payment {

ZUDSignatureRecording::Event ZUDSignatureRecording::startStroke(platform::TimePoint now) {
    Event event = Event::none;
    if (touchSegments_.empty()) {
        startDate_ = now;
        numPoints_ = 0;
        event = Event::firstStroke;
    }
    touchSegments_.emplace_back();
    return event;
}

ZUDSignatureRecording::Event ZUDSignatureRecording::append(platform::ui::Point location,
                                                           platform::TimePoint now) {
    if (isTooLong()) {
        return Event::none;
    }
    // Points at (0, 0) count too. The 501st point turns the try invalid and the 502nd stops at the
    // check above, so the event comes once per try.
    ++numPoints_;
    Event event = isTooLong() ? Event::turnedInvalid : Event::none;
    if ((location.x != 0 || location.y != 0) && !touchSegments_.empty()) {
        // Point and time are added together; record() relies on the two lists matching.
        touchSegments_.back().push_back(location);
        touchTimeIntervals_.push_back(millisecondsSinceStart(now));
    }
    return event;
}

void ZUDSignatureRecording::markStrokeEnded(platform::TimePoint now) {
    if (startDate_) {
        timeIntervalSpent_ = -std::chrono::duration<double>(now - *startDate_).count();
    }
}

void ZUDSignatureRecording::clear() {
    touchSegments_.clear();
    touchTimeIntervals_.clear();
    numPoints_ = 0;
    ++numberOfTries_;
}

int32_t ZUDSignatureRecording::millisecondsSinceStart(platform::TimePoint now) const {
    if (!startDate_) {
        return 0;
    }
    double ms = std::chrono::duration<double, std::milli>(now - *startDate_).count();
    constexpr double top = std::numeric_limits<int32_t>::max();
    // Clamped before the cast, because converting an out-of-range double to an integer is
    // undefined.
    return static_cast<int32_t>(std::trunc(std::clamp(ms, -top, top)));
}

namespace {

int32_t truncatedCoordinate(double value) {
    constexpr double top = std::numeric_limits<int32_t>::max();
    // NaN would pass through the clamp, so it is caught here.
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<int32_t>(std::trunc(std::clamp(value, -top, top)));
}

} // namespace

Json ZUDSignatureRecording::record() const {
    Json gesture = Json::array();
    size_t nextTime = 0;
    for (const auto& stroke : touchSegments_) {
        // An empty stroke has no times either, so skipping it keeps nextTime aligned.
        if (stroke.empty()) {
            continue;
        }
        Json flat = Json::array();
        for (const auto& point : stroke) {
            flat.push_back(truncatedCoordinate(point.x));
            flat.push_back(truncatedCoordinate(point.y));
            flat.push_back(nextTime < touchTimeIntervals_.size() ? touchTimeIntervals_[nextTime]
                                                                 : 0);
            ++nextTime;
        }
        gesture.push_back(std::move(flat));
    }
    // Cut to whole seconds before scaling: -2.7 becomes 2 and is sent as 2000.
    auto seconds = static_cast<int64_t>(std::trunc(std::fabs(timeIntervalSpent_)));
    return Json{{"gesture", std::move(gesture)},
                {"tries", numberOfTries_},
                {"time", seconds * 1000},
                {"stroke_width", 4.0},
                {"version", 2}};
}

} // namespace payment
