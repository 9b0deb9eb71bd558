#pragma once

#include "printer-extension/graphics/ISDCBBuilder.h"

#include <cstdint>
#include <string>

// The customer display's commands: the character set with its test pattern, and one screen of
// text (2 lines of 20 characters).
class DisplayFunctions {
public:
    static constexpr size_t kScreenBytes = 40;

    static void appendDisplayCharacterSet(ISDCBBuilder& builder, int64_t international,
                                          int64_t codePage);
    // The text in ISO Latin-1 from the top left; what Latin-1 lacks shows as the display's
    // substitute 80, the rest of the screen is blanked with 00.
    static void appendDisplayText(const std::string& text, ISDCBBuilder& builder);
};
