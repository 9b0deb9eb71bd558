#include "platform/foundation/URL.h"

#include <glib.h>

namespace platform {

std::optional<URL> URL::fromString(const std::string& text) {
    // The parser stops at a NUL byte; what follows would ride along unchecked in the text.
    if (text.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) {
        return std::nullopt;
    }
    URL url;
    url.text_ = text;
    url.scheme_ = g_uri_get_scheme(uri);
    if (const char* host = g_uri_get_host(uri); host && *host) {
        url.host_ = host;
    }
    url.port_ = g_uri_get_port(uri);
    g_uri_unref(uri);
    return url;
}

} // namespace platform
