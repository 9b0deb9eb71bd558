/*
 * Checks that one value each for printer, paper, cover and drawer combine into the expected
 * eight-digit hex text.
 */
#include "printer-extension/manager/StatusWord.h"

#include <gtest/gtest.h>

using namespace printerwatch;

TEST(StatusWord, EachConditionSetsItsBits) {
    struct Case {
        int64_t printer, paper, cover, drawer;
        const char* text;
    };
    // An unreachable printer gives 08000000 alone, while four zeros give the same text as a
    // printer with nothing to report.
    const Case cases[] = {
        {PrinterOnline, PaperReady, CoverClosed, DrawerClosed, "00000000"},
        {PrinterOffline, PaperReady, CoverOpen, DrawerClosed, "28000000"},
        {PrinterOnline, PaperEmpty, CoverClosed, DrawerOpen, "0400000c"},
        {PrinterOnline, PaperNearEmpty, CoverClosed, DrawerClosed, "00000004"},
        {unreachable, unreachable, unreachable, unreachable, "08000000"},
        {0, 0, 0, 0, "00000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusWordText(c.printer, c.paper, c.cover, c.drawer), c.text);
    }
}
