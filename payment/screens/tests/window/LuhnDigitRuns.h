#pragma once

#include "payment/forms/KLVEntryElementValidation.h"

#include <string>
#include <vector>

namespace payment::test {

// The runs of 12 to 19 digits in the text (each run as long as the digits go) that pass the
// Luhn check: what a card number left in the clear would look like.
inline std::vector<std::string> luhnValidDigitRuns(const std::string& text) {
    std::vector<std::string> found;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        if (end == i) {
            ++i;
            continue;
        }
        std::string run = text.substr(i, end - i);
        if (run.size() >= 12 && run.size() <= 19 &&
            KLVEntryElementValidation::stringPassesLuhnCheck(run)) {
            found.push_back(run);
        }
        i = end;
    }
    return found;
}

} // namespace payment::test
