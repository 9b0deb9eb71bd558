#pragma once

#include <map>
#include <memory>
#include <string>

namespace platform {

// An error object: a text domain and an integer code, as callers test them, plus a description
// for people and free-form details.
struct Error {
    std::string domain;
    long code = 0;
    std::string description;
    std::map<std::string, std::string> userInfo;
    std::shared_ptr<const Error> underlying;

    Error() = default;
    Error(std::string domain, long code, std::string description = {})
        : domain(std::move(domain)), code(code), description(std::move(description)) {}

    bool is(const std::string& d, long c) const { return domain == d && code == c; }
};

} // namespace platform
