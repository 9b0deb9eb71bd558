/*
 * Turns the first line of an HTTP request into a path relative to the served folder, or into
 * nothing when the request is refused.
 */
#include "tools/pageserver/RequestTarget.h"

#include <sstream>

namespace tools {

namespace fs = std::filesystem;

std::optional<fs::path> requestedFile(const std::string& requestLine) {
    std::istringstream in(requestLine);
    std::string method;
    std::string target;
    in >> method >> target;
    if (method != "GET" || target.empty() || target[0] != '/') {
        return std::nullopt;
    }
    target = target.substr(0, target.find_first_of("?#"));
    // Normalising folds "a/../b" into "b", so any ".." still left would climb out of the folder.
    fs::path relative = fs::path(target.substr(1)).lexically_normal();
    if (relative.has_root_path()) {
        return std::nullopt;
    }
    for (const auto& part : relative) {
        if (part == ".." || part.string().find('%') != std::string::npos) {
            return std::nullopt;
        }
    }
    if (relative.empty() || relative == ".") {
        relative = "index.html";
    }
    return relative;
}

} // namespace tools
