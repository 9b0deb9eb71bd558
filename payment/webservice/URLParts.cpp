/*
 * Cuts a URL at its delimiters and puts it together again, and decides which URLs may be sent to.
 * `split` drops only the "?" and "#" marks; `join` restores them wherever the optional part is
 * present, so an empty query survives the round trip.
 */
#include "payment/webservice/URLParts.h"

#include "platform/foundation/URL.h"

#include <algorithm>
#include <cctype>

namespace payment {

std::optional<URLParts> URLParts::split(const std::string& url) {
    auto colon = url.find(':');
    // The text before the first colon must look like a scheme, so "/a:b" is refused for its slash.
    if (colon == std::string::npos || colon == 0 ||
        !std::all_of(url.begin(), url.begin() + long(colon), [](unsigned char c) {
            return std::isalnum(c) || c == '+' || c == '-' || c == '.';
        })) {
        return std::nullopt;
    }
    size_t pathStart = colon + 1;
    if (url.compare(pathStart, 2, "//") == 0) {
        pathStart = std::min(url.find_first_of("/?#", pathStart + 2), url.size());
    }
    URLParts parts;
    parts.head = url.substr(0, pathStart);
    size_t pathEnd = std::min(url.find_first_of("?#", pathStart), url.size());
    parts.path = url.substr(pathStart, pathEnd - pathStart);
    size_t fragmentStart = url.find('#', pathEnd);
    // The path ends at whichever mark comes first, so a "?" behind "#" stays in the fragment.
    if (pathEnd < url.size() && url[pathEnd] == '?') {
        size_t queryEnd = std::min(fragmentStart, url.size());
        parts.query = url.substr(pathEnd + 1, queryEnd - pathEnd - 1);
    }
    if (fragmentStart != std::string::npos) {
        parts.fragment = url.substr(fragmentStart + 1);
    }
    return parts;
}

std::string URLParts::join() const {
    std::string text = head + path;
    if (query) {
        text += "?" + *query;
    }
    if (fragment) {
        text += "#" + *fragment;
    }
    return text;
}

bool URLParts::hasHost() const {
    auto authority = head.find("//");
    return authority != std::string::npos && authority + 2 < head.size();
}

bool isSendableURL(const std::string& url) {
    bool clean = std::none_of(url.begin(), url.end(),
                              [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
    auto parsed = platform::URL::fromString(url);
    return clean && parsed && parsed->scheme() == "https" && parsed->host();
}

} // namespace payment
