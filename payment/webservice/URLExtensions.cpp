/*
 * Builds and reads URL texts. The builders cut a URL with `URLParts`, change the path or the
 * query, join the parts again and return the text only if the platform's parser accepts it. The
 * readers go the other way, cutting a query at "&" and "=" before undoing the escapes, so an
 * escaped separator inside a value does not split it.
 */
#include "payment/webservice/URLExtensions.h"

#include "payment/webservice/JsonText.h"
#include "payment/webservice/URLParts.h"
#include "payment/webservice/Utf8.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/URL.h"
#include "platform/net/HttpsClient.h"

#include <vector>

namespace payment {

namespace {

std::optional<std::string> validURL(const std::string& text) {
    return platform::URL::fromString(text) ? std::optional(text) : std::nullopt;
}

std::vector<std::string> segments(const std::string& path) {
    std::vector<std::string> kept;
    size_t start = 0;
    // The bound is inclusive so that an empty path or the piece after a final "/" still gets a
    // turn; that piece is empty and is dropped. "/a/./b//../c" leaves "a" and "c", and a ".." with
    // nothing before it is ignored.
    while (start <= path.size()) {
        size_t end = std::min(path.find('/', start), path.size());
        std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (!kept.empty()) {
                kept.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    return kept;
}

// Strings go in without JSON quotes and booleans as "1" or "0"; the rest, such as numbers and
// nested values, goes in as JSON text.
std::string parameterText(const Json& value) {
    if (value.is_string()) {
        return value.get_ref<const std::string&>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "1" : "0";
    }
    return jsonText(value);
}

} // namespace

std::string KLVStringByEscapingForURLArgument(const std::string& text) {
    return platform::HttpsClient::percentEncode(text);
}

std::optional<std::string> KLVStringByUnescapingFromURLQuery(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Judged on the raw text, so "+" becomes a blank while "%2B" still decodes to a real plus
        // sign.
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] != '%') {
            out += text[i];
        } else {
            // Both digits must lie inside the text. "%4" at the end or "%zz" leaves `low` at -1,
            // and the whole text is refused, not just the escape.
            int high = i + 2 < text.size() ? platform::hexDigitValue(text[i + 1]) : -1;
            int low = high >= 0 ? platform::hexDigitValue(text[i + 2]) : -1;
            if (low < 0) {
                return std::nullopt;
            }
            out += char(high * 16 + low);
            i += 2;
        }
    }
    // Checked only once all bytes are decoded, because one character may span several escapes, as
    // in "%C3%A9".
    return isValidUtf8(out) ? std::optional(out) : std::nullopt;
}

std::optional<std::string> KLVURLByReplacingPathWithPath(const std::string& url,
                                                         const std::string& path) {
    auto parts = URLParts::split(url);
    if (!parts) {
        return std::nullopt;
    }
    // The new path goes in as written, with no escaping.
    parts->path = path;
    return validURL(parts->join());
}

std::optional<std::string> KLVURLByAppendingPathWithRelativePath(const std::string& url,
                                                                 const std::string& relativePath) {
    auto parts = URLParts::split(url);
    if (!parts) {
        return std::nullopt;
    }
    std::string path;
    for (const auto& segment : segments(parts->path + "/" + relativePath)) {
        path += "/" + segment;
    }
    if (path.empty() || (relativePath.size() >= 2 && relativePath.back() == '/')) {
        path += "/";
    }
    parts->path = path;
    return validURL(parts->join());
}

std::optional<std::string> KLVURLByAppendingParameters(const std::string& url,
                                                       const Json& parameters) {
    auto parts = URLParts::split(url);
    if (!parts || !parameters.is_object()) {
        return std::nullopt;
    }
    // A query already present stays as it is and the new pairs follow: "a=1" with {"b": true}
    // becomes "a=1&b=1".
    std::string query = parts->query.value_or("");
    for (const auto& [name, value] : parameters.items()) {
        query += (query.empty() ? "" : "&") + KLVStringByEscapingForURLArgument(name) + "=" +
                 KLVStringByEscapingForURLArgument(parameterText(value));
    }
    parts->query = query;
    return validURL(parts->join());
}

std::optional<std::string>
KLVURLByAppendingParameterName(const std::string& url, const std::string& name, const Json& value) {
    // The nested braces make an object with a single pair, as the call requires.
    return KLVURLByAppendingParameters(url, Json{{name, value}});
}

std::optional<std::map<std::string, std::string>> KLVQueryDictionary(const std::string& url) {
    auto parts = URLParts::split(url);
    // An invalid URL and a URL without "?" both give none, while a bare "?" gives an empty map.
    return KLVDictionaryWithFormEncodedString(parts ? parts->query : std::nullopt);
}

std::optional<std::map<std::string, std::string>>
KLVDictionaryWithFormEncodedString(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    std::map<std::string, std::string> pairs;
    size_t start = 0;
    while (start <= text->size()) {
        size_t end = std::min(text->find('&', start), text->size());
        std::string piece = text->substr(start, end - start);
        start = end + 1;
        if (piece.empty()) {
            continue;
        }
        // Only the first "=" separates, so "t=a=b" gives "t" the value "a=b". A piece without "="
        // is a name with an empty value.
        size_t equals = piece.find('=');
        auto key = KLVStringByUnescapingFromURLQuery(piece.substr(0, equals));
        auto value = equals == std::string::npos
                         ? std::optional<std::string>("")
                         : KLVStringByUnescapingFromURLQuery(piece.substr(equals + 1));
        // A pair whose name or value cannot be decoded is left out and the others are kept.
        if (key && value) {
            pairs[*key] = *value;
        }
    }
    return pairs;
}

} // namespace payment
