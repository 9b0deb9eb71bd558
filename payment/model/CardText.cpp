/*
 * Small text checks and splits that each build a new result or a yes or no and leave their input
 * alone.
 */
#include "payment/model/CardText.h"

#include <algorithm>

namespace payment {

std::string withoutBlanks(std::string_view text) {
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out),
                 [](char c) { return c != ' '; });
    return out;
}

std::vector<std::string> splitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // An empty separator would be found at `start` again and again without moving it, so testing
    // for it stops an endless loop and gives back the whole text as one part.
    for (size_t found = text.find(separator); !separator.empty() && found != std::string_view::npos;
         found = text.find(separator, start)) {
        parts.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

bool isDecimalDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace payment
