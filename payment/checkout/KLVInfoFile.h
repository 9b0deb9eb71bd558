#pragma once

#include "payment/model/Value.h"

#include <filesystem>
#include <optional>
#include <string>

namespace payment {

// The object of a JSON information file (the host app's "Info.json", the package's
// "KelvoSDK-Info.json"); an empty object when the file is missing or is not a JSON object.
Json readInfoFile(const std::optional<std::filesystem::path>& file);
// The entry's text; none when it is missing or not text.
std::optional<std::string> infoString(const Json& info, const std::string& key);

} // namespace payment
