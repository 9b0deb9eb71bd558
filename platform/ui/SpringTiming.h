#pragma once

#include <functional>

namespace platform::ui {

// The progress of a damped spring from 0 towards 1 over a fraction 0..1 of its duration. The
// oscillator's stiffness is fitted so that it has settled (within 0.1 %) by the end; damping
// is the ratio to critical damping (clamped to 0.05..1), velocity the start speed in whole
// distances per second.
std::function<double(double)> springProgress(double damping, double velocity,
                                             double durationSeconds);

} // namespace platform::ui
