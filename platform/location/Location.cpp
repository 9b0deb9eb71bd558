/*
 * Checks whether a fix's coordinates can be used and measures the haversine distance between two
 * fixes on a sphere.
 */
#include "platform/location/Location.h"

#include <cmath>
#include <numbers>

namespace platform::location {

namespace {
constexpr double kEarthRadius = 6371000.0;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
} // namespace

bool Location::hasValidCoordinate() const {
    // Both limits are inclusive, so a pole or the 180th meridian passes, while NaN and infinities
    // fail.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

double Location::distanceFrom(const Location& other) const {
    double dLat = radians(other.latitude - latitude);
    double dLon = radians(other.longitude - longitude);
    double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(radians(latitude)) * std::cos(radians(other.latitude)) *
                   std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding may lift the root just above 1 for opposite points, where asin would give NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

} // namespace platform::location
