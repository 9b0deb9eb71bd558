/*
 * Holds an entry's validation settings and two of its checks. Each pattern is kept both as text
 * and compiled, and a setter updates the two together, so a getter for one always agrees with the
 * other. The Luhn and match checks are static and use only their arguments.
 */
#include "payment/forms/KLVEntryElementValidation.h"

namespace payment {

namespace {

// Compiled once, when the pattern is set; one that does not compile leaves none (and logs).
std::shared_ptr<const ServerPattern> compiled(const std::optional<std::string>& pattern) {
    return pattern ? ServerPattern::compile(*pattern) : nullptr;
}

} // namespace

void KLVEntryElementValidation::setRegexStringDuringInput(const std::optional<std::string>& p) {
    // Unchanged text returns early, so setting the same pattern again costs no second compile.
    if (p == duringString_)
        return;
    duringString_ = p;
    during_ = compiled(p);
}

void KLVEntryElementValidation::setRegexStringAfterInput(const std::optional<std::string>& p) {
    if (p == afterString_)
        return;
    afterString_ = p;
    after_ = compiled(p);
}

bool KLVEntryElementValidation::stringPassesLuhnCheck(const std::string& text) {
    int sum = 0;
    int position = 0;
    bool any = false;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (*it == ' ')
            continue;
        if (*it < '0' || *it > '9')
            return false;
        any = true;
        int digit = *it - '0';
        // Counted from the right, every second digit is doubled and its two digits added: 8
        // becomes 8 / 5 + 16 % 10 = 1 + 6 = 7. Thus "18" sums to 8 + 2 = 10 and passes.
        sum += position++ % 2 == 0 ? digit : digit / 5 + (2 * digit) % 10;
    }
    return any && sum % 10 == 0;
}

bool KLVEntryElementValidation::matchesOnce(const std::shared_ptr<const ServerPattern>& pattern,
                                            const std::string& text) {
    return !pattern || pattern->numberOfMatches(text) == 1;
}

} // namespace payment
