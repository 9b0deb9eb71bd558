/*
 * Compares a data length with the largest value a length field can carry; a length equal to the
 * limit still fits.
 */
#include "printer-extension/graphics/LengthField.h"

#include "platform/foundation/Log.h"

#include <string>

bool fitsLengthField(size_t length, size_t limit, std::string_view command) {
    if (length <= limit) {
        return true;
    }
    platform::log(std::string(command) + ": " + std::to_string(length) +
                  " bytes do not fit its length field (at most " + std::to_string(limit) +
                  "); nothing appended");
    return false;
}
