/*
 * Builds a new string from a text and a JSON object by copying the stretches between placeholders
 * and putting the looked-up values in their places. One index marks how far the text has been
 * copied, another the sign under study.
 */
#include "payment/dialogs/KLVPlaceholderText.h"

#include <cctype>

namespace payment {

namespace {

std::string placeholderValue(const Json& values, const std::string& key) {
    auto found = values.is_object() ? values.find(key) : values.end();
    if (found == values.end()) {
        return {};
    }
    if (found->is_string()) {
        return found->get_ref<const std::string&>();
    }
    if (found->is_boolean()) {
        return found->get<bool>() ? "true" : "false";
    }
    if (found->is_number()) {
        return found->dump();
    }
    return {};
}

} // namespace

std::string fillPlaceholders(const std::string& text, const Json& values) {
    if (!values.is_object() || values.empty() || text.find('%') == std::string::npos) {
        return text;
    }
    // One pass over the text as it came, so that a value put in is never read as a placeholder.
    std::string filled;
    size_t done = 0;
    for (size_t at = text.find('%'); at != std::string::npos;) {
        size_t end = at + 1;
        while (end < text.size() && text[end] != '%' &&
               !std::isspace(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        // A sign that meets white space or the end first is plain text. In "5% of %name%" the
        // first one stops at the space, so the search goes on to the second; done stays put, and
        // "5% of " is copied later.
        if (end == text.size() || text[end] != '%') {
            at = text.find('%', at + 1);
            continue;
        }
        filled += text.substr(done, at - done);
        filled += placeholderValue(values, text.substr(at + 1, end - at - 1));
        done = end + 1;
        at = text.find('%', done);
    }
    return filled + text.substr(done);
}

} // namespace payment
