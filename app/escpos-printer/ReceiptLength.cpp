/*
 * Decides whether a picture's dot rows fit the paper limit and words the refusal.
 */
#include "app/escpos-printer/ReceiptLength.h"

#include <cstdio>

namespace {

// A metre and more in metres to the tenth, shorter lengths in whole millimetres.
std::string paperLength(double millimetres) {
    char text[32];
    if (millimetres >= 1000) {
        std::snprintf(text, sizeof text, "%.1f m", millimetres / 1000.0);
    } else {
        std::snprintf(text, sizeof text, "%.0f mm", millimetres);
    }
    return text;
}

} // namespace

long longestReceiptMillimetres(const platform::UserDefaults& settings) {
    auto value = settings.objectForKey(kLongestReceiptKey);
    // Zero, negative, fractional and text values fall back to the default.
    if (value && value->is_number_integer() && value->get<long>() > 0) {
        return value->get<long>();
    }
    return kDefaultLongestReceiptMillimetres;
}

std::optional<std::string> receiptTooLong(int64_t dotRows, long longestMillimetres) {
    // Rounds up, so a part of a millimetre counts: at a limit of 3000, 24000 rows fit and 24001
    // make 3001.
    int64_t millimetres = (dotRows + kDotRowsPerMillimetre - 1) / kDotRowsPerMillimetre;
    if (millimetres <= longestMillimetres) {
        return std::nullopt;
    }
    // Uses the unrounded length: 691200 rows give "86.4 m".
    return paperLength(double(dotRows) / double(kDotRowsPerMillimetre)) +
           " of paper, more than the limit of " + paperLength(double(longestMillimetres));
}
