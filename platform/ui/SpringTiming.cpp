#include "platform/ui/SpringTiming.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

std::function<double(double)> springProgress(double damping, double velocity,
                                             double durationSeconds) {
    double zeta = std::isfinite(damping) ? std::clamp(damping, 0.05, 1.0) : 1.0;
    // Start speed per whole duration, the unit of t below.
    double v0 = std::isfinite(velocity) ? velocity * std::max(durationSeconds, 0.0) : 0.0;
    // Natural frequency (per duration) at which the envelope falls to 0.1 % at t = 1; critical
    // damping settles more slowly for the same frequency, hence its larger constant.
    double omega = zeta < 1 ? std::log(1000.0) / zeta : 9.23;
    return [zeta, v0, omega](double t) {
        if (t >= 1) {
            return 1.0;
        }
        if (t <= 0) {
            return 0.0;
        }
        if (zeta >= 1) {
            return 1 - std::exp(-omega * t) * (1 + (omega - v0) * t);
        }
        double damped = omega * std::sqrt(1 - zeta * zeta);
        double decay = std::exp(-zeta * omega * t);
        return 1 -
               decay * (std::cos(damped * t) + (zeta * omega - v0) / damped * std::sin(damped * t));
    };
}

} // namespace platform::ui
