/*
 * Checks that slot numbers outside 0 to 3 give no slot, the name "Unknown" or an invalid parameter
 * code.
 */
#include "payment/AudioReaderSDK/contactless/RC663Link.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(RC663LinkTest, SlotsOutsideTheRangeAreRefused) {
    EXPECT_FALSE(rfGetCardSlot(-1));
    EXPECT_FALSE(rfGetCardSlot(4));
    EXPECT_STREQ(rfGetCardTypeName(4), "Unknown");
    EXPECT_EQ(rc663ResumeLoop(4), kRFInvalidParameter);
}

} // namespace
} // namespace payment
