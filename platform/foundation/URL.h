#pragma once

#include <optional>
#include <string>

namespace platform {

// An absolute URL as the web view and the URL opener see it.
class URL {
public:
    // None when the text is not an absolute URL (it needs a scheme).
    static std::optional<URL> fromString(const std::string& text);

    const std::string& absoluteString() const { return text_; }
    const std::string& scheme() const { return scheme_; }
    // None for URLs without an authority ("tel:", "mailto:") or with an empty host.
    const std::optional<std::string>& host() const { return host_; }
    // -1 when the URL names no port.
    int port() const { return port_; }

private:
    std::string text_;
    std::string scheme_;
    std::optional<std::string> host_;
    int port_ = -1;
};

} // namespace platform
