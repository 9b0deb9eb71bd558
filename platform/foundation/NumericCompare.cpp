/*
 * Walks two texts side by side, comparing digit runs as numbers and other characters by unsigned
 * byte value. The first difference decides the result. If there is none, a text with something
 * left over sorts after the one that ended.
 */
#include "platform/foundation/NumericCompare.h"

#include <cctype>

namespace platform {

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Takes the run of digits at `pos`, leading zeros dropped.
std::string_view digitRun(std::string_view text, size_t& pos) {
    size_t start = pos;
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
    }
    std::string_view run = text.substr(start, pos - start);
    // Stops at one digit, so that "000" becomes "0" and not an empty run.
    while (run.size() > 1 && run.front() == '0') {
        run.remove_prefix(1);
    }
    return run;
}

// With leading zeros gone, the longer run is the larger number, so nothing is converted and no
// length can overflow. For "10.10" against "10.9", the last runs "10" and "9" differ in length and
// give 1.
int compareRuns(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int numericCompare(std::string_view left, std::string_view right) {
    size_t i = 0;
    size_t j = 0;
    while (i < left.size() && j < right.size()) {
        if (isDigit(left[i]) && isDigit(right[j])) {
            if (int c = compareRuns(digitRun(left, i), digitRun(right, j)); c != 0) {
                return c;
            }
            continue;
        }
        if (left[i] != right[j]) {
            return static_cast<unsigned char>(left[i]) < static_cast<unsigned char>(right[j]) ? -1
                                                                                              : 1;
        }
        ++i;
        ++j;
    }
    if (i < left.size()) {
        return 1;
    }
    return j < right.size() ? -1 : 0;
}

} // namespace platform
