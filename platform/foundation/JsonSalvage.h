#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace platform {

// Reads a JSON object leniently: when the text breaks off or goes wrong part-way, the members
// that were complete before the fault are kept. `intact` tells whether the whole text was one
// well-formed object.
struct SalvagedObject {
    nlohmann::json members = nlohmann::json::object();
    bool intact = false;
};

SalvagedObject salvageJsonObject(std::string_view text);

} // namespace platform
