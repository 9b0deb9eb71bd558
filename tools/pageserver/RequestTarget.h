#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tools {

// The file a request line ("GET /path?query HTTP/1.0") asks for, relative to the served folder,
// without query or fragment; none when it is not a GET of a plain relative path inside the
// folder. An empty path asks for "index.html".
std::optional<std::filesystem::path> requestedFile(const std::string& requestLine);

} // namespace tools
