#pragma once

#include <optional>
#include <string>

namespace payment {

// A number formatter that shows a number of seconds in the angle style; it does not parse.
class NRVDurationFormatter {
public:
    std::string stringFromNumber(double seconds) const;
    std::optional<double> numberFromString(const std::string& text) const;
};

} // namespace payment
