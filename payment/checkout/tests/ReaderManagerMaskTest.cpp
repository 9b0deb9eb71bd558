/*
 * Feeds reader-mask notifications through the fixture's notification centre and checks which mask
 * and merchant code the manager keeps. A notification whose mask is not an integer is dropped
 * whole, so its merchant code is not taken either. The last test skips the centre, sets the mask
 * directly and checks which bits the predicates answer to.
 */
#include "payment/checkout/tests/ReaderManagerFixture.h"

#include <gtest/gtest.h>

namespace payment::test {
namespace {

using ReaderManagerMask = ReaderManagerFixture;

TEST_F(ReaderManagerMask, TakesTheMaskOfAnyIntegerKindAndIgnoresOtherValues) {
    const struct {
        const char* name;
        std::any mask;
        bool taken;
        unsigned long expected;
    } cases[] = {
        {"unsigned long", std::any(16UL), true, 16},
        {"int", std::any(16), true, 16},
        {"long long", std::any(8LL), true, 8},
        {"unsigned short", std::any(static_cast<unsigned short>(16)), true, 16},
        {"text", std::any(std::string("9")), false, 2},
        {"double", std::any(8.0), false, 2},
        {"empty", std::any(), false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Going back to mask 2 and M-1 first makes a refused value show as 2 and M-1, not as a
        // leftover of the case before.
        centre.post(readerMaskNotification(2UL, std::any(std::string("M-1"))));
        centre.post(readerMaskNotification(c.mask, std::any(std::string("M-2"))));
        EXPECT_EQ(manager->supportedReadersMask(), c.expected);
        EXPECT_EQ(manager->currentMerchantCode(), c.taken ? "M-2" : "M-1");
    }
}

TEST_F(ReaderManagerMask, MerchantCodeIsSetByATextClearedWhenAbsentKeptOtherwise) {
    centre.post(readerMaskNotification(2UL, std::any(std::string("M-1"))));
    // A code of the wrong type leaves M-1 in place, whereas the absent code below clears it.
    centre.post(readerMaskNotification(2UL, std::any(42)));
    EXPECT_EQ(manager->currentMerchantCode(), std::optional<std::string>("M-1"));
    centre.post(readerMaskNotification(2UL, std::nullopt));
    EXPECT_FALSE(manager->currentMerchantCode());
}

TEST_F(ReaderManagerMask, PredicatesReadTheirBits) {
    const struct {
        unsigned long mask;
        bool pinPlus, bluepad, pinDevice, adyen;
    } cases[] = {
        {0, false, false, false, false}, {1, true, false, true, false},
        {2, false, false, false, false}, {8, false, true, true, false},
        {9, true, true, true, false},    {16, false, false, false, true},
        {17, true, false, true, true},
    };
    // 9 is 8 + 1 and so satisfies both families; 17 is 16 + 1 and still counts as Adyen only, so a
    // PinPlus bit beside 16 does not cancel that. Bit 2 answers to none of the four.
    for (const auto& c : cases) {
        manager->setSupportedReadersMask(c.mask);
        EXPECT_EQ(manager->isPinPlusMaskSupported(), c.pinPlus) << c.mask;
        EXPECT_EQ(manager->isBluepadMaskSupported(), c.bluepad) << c.mask;
        EXPECT_EQ(manager->isPinDeviceMaskSupported(), c.pinDevice) << c.mask;
        EXPECT_EQ(manager->isAdyenOnly(), c.adyen) << c.mask;
    }
}

} // namespace
} // namespace payment::test
