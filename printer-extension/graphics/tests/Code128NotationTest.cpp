/*
 * Checks how code128::read turns notation bytes, in which 7B leads into a set choice, a shift, a
 * function or a literal 7B, into a start set and a list of elements. The table pairs hex input
 * with an expected trace; trace() runs the reader and flattens the result, so one string
 * comparison covers kind, set and order. The second test looks at what the trace drops: the start
 * set and the element bytes.
 */
#include "printer-extension/graphics/Code128Notation.h"

#include <gtest/gtest.h>

using platform::bytesFromHex;

namespace {

using code128::CodeSet;
using Kind = code128::Element::Kind;

// A compact trace of a reading: per element its kind letter and the set it was read in.
std::string trace(const char* hex) {
    auto reading = code128::read(bytesFromHex(hex));
    if (!reading) {
        return "refused";
    }
    std::string out;
    for (const auto& e : reading->elements) {
        // Indexed by the numeric value of Kind, so the order must match its enumerators; "ABC"
        // depends on CodeSet in the same way.
        static const char* kKinds[] = {"D", "sA", "sB", "sC", "S", "F1", "F2", "F3", "F4"};
        out += kKinds[static_cast<int>(e.kind)];
        out += "ABC"[static_cast<int>(e.set)];
        out += ' ';
    }
    return out;
}

TEST(Code128Notation, ReadingTable) {
    struct Case {
        const char* data;
        const char* trace;
    };
    // In 7B 42 7B 53 0A 41 the shift lasts for one element: 0A is read in set A, then 41 in B
    // again.
    for (Case c : {
             Case{"7B 41", ""},
             Case{"7B 44", "refused"},
             Case{"7B", "refused"},
             Case{"41 42", "refused"},
             Case{"7B 42 41 7B", "refused"},
             Case{"7B 41 61", "refused"},
             Case{"7B 42 0A", "refused"},
             Case{"7B 43 64", "refused"},
             Case{"7B 42 7B 53 0A 41", "SB DA DB "},
             Case{"7B 41 7B 53 61 0A", "SA DB DA "},
             Case{"7B 41 7B 53 7B 7B 0A", "SA DB DA "},
             Case{"7B 42 7B 53 7B 43 0C", "SB sCA DC "},
             Case{"7B 42 7B 53 7B 53", "refused"},
             Case{"7B 43 7B 32", "refused"},
             Case{"7B 41 7B 7B", "refused"},
             Case{"7B 42 7B 42", "refused"},
             Case{"7B 43 7B 31 0C 7B 41 01", "F1C DC sAC DA "},
             Case{"7B 42 7B 7B 7B 34", "DB F4B "},
         }) {
        EXPECT_EQ(trace(c.data), c.trace) << c.data;
    }
}

TEST(Code128Notation, StartSetAndBytes) {
    auto reading = code128::read(bytesFromHex("7B 43 0C 22"));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->start, CodeSet::C);
    ASSERT_EQ(reading->elements.size(), 2u);
    EXPECT_EQ(reading->elements[1].byte, 0x22);
    EXPECT_EQ(reading->elements[1].kind, Kind::Data);
}

} // namespace
