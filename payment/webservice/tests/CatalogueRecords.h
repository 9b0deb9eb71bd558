#pragma once

#include <nlohmann/json.hpp>

namespace payment::test {

// Catalogue records as the back end writes them, whole enough to be read into their classes.
inline const nlohmann::json shelfJson = {
    {"id", 3}, {"name", "Drinks"}, {"order", 1}, {"products", nlohmann::json::array()}};
inline const nlohmann::json teaJson = {
    {"id", 11}, {"title", "Tea"}, {"prices", {{{"id", 21}, {"net", "2.50"}, {"description", ""}}}}};
inline const nlohmann::json vatJson = {{"id", 4}, {"description", "Reduced"}, {"rate", "7"}};

} // namespace payment::test
