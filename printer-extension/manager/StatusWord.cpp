/*
 * Folds the four watch values into one hexadecimal word. Initial values set no bits, and an
 * unreachable printer hides the other columns.
 */
#include "printer-extension/manager/StatusWord.h"

#include <cstdio>

std::string statusWordText(int64_t printer, int64_t paper, int64_t cover, int64_t drawer) {
    using namespace printerwatch;
    if (printer == unreachable) {
        return "08000000";
    }
    // Conditions add up: offline with an open cover gives 28000000.
    uint32_t word = 0;
    if (printer == PrinterOffline) {
        word |= 0x08000000;
    }
    if (paper == PaperNearEmpty) {
        word |= 0x00000004;
    } else if (paper == PaperEmpty) {
        word |= 0x0000000C;
    }
    if (cover == CoverOpen) {
        word |= 0x20000000;
    }
    if (drawer == DrawerOpen) {
        word |= 0x04000000;
    }
    // Eight digits and the closing null.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", word);
    return text;
}
