/*
 * Writes numbers into JSON dictionaries, either as plain numbers that are dropped at zero or as
 * hexadecimal text that is kept.
 */
#include "payment/ReaderManager/PinPlusReader/KLVQualityDictionary.h"

#include <cinttypes>
#include <cstdio>

namespace payment::qualitydictionary {

void safeSetAutoboxedNSUInteger(Json& dictionary, uint64_t value, const std::string& key) {
    if (value != 0) {
        dictionary[key] = value;
    }
}

void safeSetHexRepresentation(Json& dictionary, uint64_t value, const std::string& key) {
    dictionary[key] = hexRepresentation(value);
}

std::string hexRepresentation(uint64_t value) {
    // Sixteen digits and the terminator fit. 10 gives "0A", 511 gives "1FF".
    char text[20];
    std::snprintf(text, sizeof text, "%02" PRIX64, value);
    return text;
}

} // namespace payment::qualitydictionary
