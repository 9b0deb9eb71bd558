/*
 * Turns frame bytes into a one-line trace and compares it with exact text, then checks the errors
 * that readerError() builds.
 */
#include "payment/ReaderManager/PinPlusReader/KLVFrameTrace.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"

#include <gtest/gtest.h>

using namespace payment;
using platform::bytesFromHex;

TEST(KLVFrameTraceTest, ShowsHeadersButNeverPayloadData) {
    struct Case {
        const char* frame;
        const char* trace;
    };
    // Plain frames show module and command but not the data, here the status FF F8. Input without
    // an STX in front, or too short for a header, is traced by its size alone.
    const Case cases[] = {
        {"02 00 04 05 80 01 FF F8 A2 16 03", "frame, seq 05, module 80 command 01, 11 bytes"},
        // A protected frame: random value and payload stay out of the trace.
        {"02 80 02 07 5A 41 42 11 22 33 44 00 00 03", "protected frame, seq 07, 14 bytes"},
        {"7E 00 04 05", "4 bytes"},
        {"02 00", "2 bytes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frameTrace(bytesFromHex(c.frame)), c.trace) << c.frame;
    }
}

TEST(KLVReaderErrorTest, ErrorsCarryTheReaderDomainAndTheirCode) {
    for (long code : {19L, 21L, 34L, 35L, 48L, 49L}) {
        auto error = readerError(code);
        EXPECT_TRUE(error.is("com.kelvo.KLVPinPlusReader", code));
        EXPECT_FALSE(error.description.empty());
    }
}
