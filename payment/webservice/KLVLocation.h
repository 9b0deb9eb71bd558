#pragma once

#include "payment/model/Date.h"

#include <optional>

namespace payment {

// A location fix as the checkout engine's location manager hands it on.
struct KLVLocation {
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = 0;
    std::optional<Date> timestamp;
};

} // namespace payment
