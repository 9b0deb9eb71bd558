/*
 * Checks that reader types and states turn into their constant names, and that numbers past the
 * last named value give a fallback name instead of failing.
 */
#include "payment/checkout/ZUDReaderManagerTypes.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(ReaderManagerTypes, NamesTypesAndFallsBackInUpperCase) {
    EXPECT_EQ(NSStringFromZUDReaderManagerReaderType(0), "ZUDReaderManagerReaderTypeUnknown");
    EXPECT_EQ(NSStringFromZUDReaderManagerReaderType(3), "ZUDReaderManagerReaderTypeAudioSCR_B");
    EXPECT_EQ(NSStringFromZUDReaderManagerReaderType(5),
              "ZUDReaderManagerReaderTypeDeterminingReader");
    // 6 is the first number past the named types. The fallback ends in INVALID here but in Invalid
    // for states, so the two are not interchangeable in comparisons.
    EXPECT_EQ(NSStringFromZUDReaderManagerReaderType(6), "ZUDReaderManagerReaderTypeINVALID");
}

TEST(ReaderManagerTypes, NamesStatesAndFallsBack) {
    EXPECT_EQ(NSStringFromZUDReaderManagerReaderState(3), "ZUDReaderManagerReaderStateGotCard");
    EXPECT_EQ(NSStringFromZUDReaderManagerReaderState(6), "ZUDReaderManagerReaderStatePluggedIn");
    EXPECT_EQ(NSStringFromZUDReaderManagerReaderState(7), "ZUDReaderManagerReaderStateInvalid");
}

} // namespace
} // namespace payment
