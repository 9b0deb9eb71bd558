#pragma once

#include <cmath>
#include <limits>

namespace payment {

// Seconds a firmware update still needs at the pace it has had so far; below 1 % done the pace
// says nothing yet (infinity).
inline double firmwareSecondsLeft(double elapsedSeconds, float progress) {
    if (progress <= 0.01f) {
        return std::numeric_limits<double>::infinity();
    }
    return std::fabs(elapsedSeconds * (1.0 - progress) / progress);
}

} // namespace payment
