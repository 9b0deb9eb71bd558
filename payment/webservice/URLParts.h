#pragma once

#include <optional>
#include <string>

namespace payment {

// An absolute URL's text cut into its head (scheme and authority), path, query and fragment,
// each as written, so that one part can change while the others stay byte for byte.
struct URLParts {
    std::string head;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // None when the text has no scheme.
    static std::optional<URLParts> split(const std::string& url);
    std::string join() const;
    // Whether the head names a host ("scheme://host...").
    bool hasHost() const;
};

// An HTTPS URL with a host and no blanks or control characters: what the client sends to.
bool isSendableURL(const std::string& url);

} // namespace payment
