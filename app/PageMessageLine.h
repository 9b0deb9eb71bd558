#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The console's sentence for a message the till page posted: what the page asks for, with
// enough of the body to recognise it. Whole images are given by their size only.
std::string pageMessageLine(const std::string& name, const nlohmann::json& body);
