/*
 * Converts between JSON text and values. Parsing checks the encoding first, then the nesting by a
 * flat scan, and only then runs the parser, so that overly deep text never reaches it; each
 * failure comes back as an error, not an exception.
 */
#include "payment/webservice/JsonText.h"

#include "payment/model/JsonAccess.h"
#include "payment/webservice/JSONRPCConstants.h"
#include "payment/webservice/Utf8.h"

namespace payment {

namespace {

// The deepest nesting of arrays and objects in the text, strings skipped.
size_t nestingDepth(const std::string& text) {
    size_t depth = 0;
    size_t deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. Brackets in strings do not count: [{"a":"[["}] has depth 2.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The depth is raised before it is compared, so a single "[" counts as 1.
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A surplus closing bracket is ignored here, as the unsigned depth would wrap around
            // below zero; the parser rejects such text later.
            --depth;
        }
    }
    return deepest;
}

platform::Error readerError(long code, std::string description, const std::string& text) {
    platform::Error error(JSONReaderErrorDomain, code, std::move(description));
    error.userInfo[JSONRPCErrorJSONObjectKey] = isValidUtf8(text) ? text : std::string();
    return error;
}

} // namespace

platform::Result<Json> parseJsonText(const std::string& text) {
    if (!isValidUtf8(text)) {
        return readerError(316, "The answer is not UTF-8 text.", text);
    }
    // Exactly maxJsonNesting levels still pass.
    if (nestingDepth(text) > maxJsonNesting) {
        return readerError(1, "The answer is nested too deeply.", text);
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception& error) {
        // Not only syntax errors: a number too large for a double is an out-of-range error.
        return readerError(error.id, error.what(), text);
    }
}

std::string jsonText(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace payment
