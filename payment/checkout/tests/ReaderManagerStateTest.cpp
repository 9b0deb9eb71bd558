/*
 * Sets reader types and states on the manager directly and checks what follows: the state that
 * goes with a type, the previous type, the current reader, and what observers and the delegate are
 * told. Setting a type also sets its state, and a notification goes out when the state changes,
 * not when the type alone does. Tests therefore compare the number of notifications heard before
 * and after a step. The detection tests call determineReaderType themselves instead of waiting for
 * the delay after a plug-in.
 */
#include "payment/checkout/tests/ReaderManagerFixture.h"

#include <gtest/gtest.h>

namespace payment::test {
namespace {

using ReaderManagerState = ReaderManagerFixture;

TEST_F(ReaderManagerState, EachTypeBringsItsStateAndKeepsOnlyAnIdentifiedReader) {
    allowOnAudioJack(ZUDReaderMaskPinPlus);
    const struct {
        ZUDReaderManagerReaderType type;
        ZUDReaderManagerReaderState state;
        bool keepsReader;
    } cases[] = {
        {ZUDReaderManagerReaderTypeUnknown, ZUDReaderManagerReaderStateUnknown, false},
        {ZUDReaderManagerReaderTypeDeviceUnplugged, ZUDReaderManagerReaderStateUnplugged, false},
        {ZUDReaderManagerReaderTypeAudioSCR_A, ZUDReaderManagerReaderStatePluggedIn, true},
        {ZUDReaderManagerReaderTypeAudioSCR_B, ZUDReaderManagerReaderStatePluggedIn, true},
        {ZUDReaderManagerReaderTypeDeterminingReader, ZUDReaderManagerReaderStateDeterminingReader,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(NSStringFromZUDReaderManagerReaderType(c.type));
        // Identifying a PinPlus reader anew in each round gives every case the same previous type
        // and a current reader that it can keep or drop.
        identifyPinPlus();
        manager->setReaderType(c.type);
        EXPECT_EQ(manager->readerType(), c.type);
        EXPECT_EQ(manager->previousReaderType(), ZUDReaderManagerReaderTypePinPlus);
        EXPECT_EQ(manager->readerState(), c.state);
        EXPECT_EQ(manager->currentReader() != nullptr, c.keepsReader);
    }
}

TEST_F(ReaderManagerState, ALateUnknownLeavesAnUnpluggedReaderUnplugged) {
    manager->setReaderType(ZUDReaderManagerReaderTypeDeviceUnplugged);
    // Unknown after unplugged is refused altogether: type and state stay, and this count shows
    // that nobody is told either.
    const size_t heard = changes.heard.size();
    manager->setReaderType(ZUDReaderManagerReaderTypeUnknown);
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeDeviceUnplugged);
    EXPECT_EQ(manager->readerState(), ZUDReaderManagerReaderStateUnplugged);
    EXPECT_EQ(changes.heard.size(), heard);
}

TEST_F(ReaderManagerState, TheSameStateTwiceNotifiesOnceWithFourNames) {
    manager->setReaderType(ZUDReaderManagerReaderTypeDeviceUnplugged);
    // The type above has already brought this state, so setting it again must add neither a
    // notification nor a delegate call.
    manager->setReaderState(ZUDReaderManagerReaderStateUnplugged);
    ASSERT_EQ(changes.heard.size(), 1u);
    ASSERT_EQ(delegate->calls.size(), 1u);

    const auto& userInfo = changes.heard[0].userInfo;
    const std::map<std::string, std::string> expected{
        {"ZUDReaderManagerReaderTypeTo", "ZUDReaderManagerReaderTypeDeviceUnplugged"},
        {"ZUDReaderManagerReaderTypeFrom", "ZUDReaderManagerReaderTypeUnknown"},
        {"ZUDReaderManagerReaderStateTo", "ZUDReaderManagerReaderStateUnplugged"},
        {"ZUDReaderManagerReaderStateFrom", "ZUDReaderManagerReaderStateUnknown"},
    };
    // The size check together with the lookup of each expected key rules out extra entries, which
    // the loop alone would not notice.
    ASSERT_EQ(userInfo.size(), 4u);
    for (const auto& [key, value] : expected) {
        ASSERT_EQ(userInfo.count(key), 1u) << key;
        EXPECT_EQ(std::any_cast<std::string>(userInfo.at(key)), value) << key;
    }
    EXPECT_EQ(changes.heard[0].sender, nullptr);
    EXPECT_EQ(delegate->calls[0].state, ZUDReaderManagerReaderStateUnplugged);
    // The delegate gets the same four names as the observers, as plain strings instead of std::any
    // values.
    EXPECT_EQ(delegate->calls[0].info.stateDictionary, expected);
    EXPECT_FALSE(delegate->calls[0].info.cardDict);
}

TEST_F(ReaderManagerState, TypesOfTheSameStatePostNothing) {
    manager->setReaderType(ZUDReaderManagerReaderTypeAudioSCR_A);
    const size_t heard = changes.heard.size();
    // AudioSCR_A and PinPlus both mean plugged in. The type and the previous type move on, but
    // with no change of state there is nothing to post.
    manager->setReaderType(ZUDReaderManagerReaderTypePinPlus);
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypePinPlus);
    EXPECT_EQ(manager->previousReaderType(), ZUDReaderManagerReaderTypeAudioSCR_A);
    EXPECT_EQ(changes.heard.size(), heard);
}

TEST_F(ReaderManagerState, GotCardWithoutACardGivesTheDelegateNoCard) {
    manager->setReaderType(ZUDReaderManagerReaderTypeAudioSCR_A);
    manager->setReaderState(ZUDReaderManagerReaderStateGotCard);
    ASSERT_FALSE(delegate->calls.empty());
    EXPECT_EQ(delegate->calls.back().state, ZUDReaderManagerReaderStateGotCard);
    EXPECT_FALSE(delegate->calls.back().info.cardDict);
    // Four entries are just the type and state names, so a missing card adds no entry of its own
    // to the notification.
    EXPECT_EQ(changes.heard.back().userInfo.size(), 4u);
}

TEST_F(ReaderManagerState, DetectionWithoutEitherFamilyEndsUnknown) {
    allowOnAudioJack(ZUDReaderMaskAdyen);
    // Detection does nothing in any other type, so without this line the Unknown below would prove
    // nothing: it is also the type a manager starts with.
    manager->setReaderType(ZUDReaderManagerReaderTypeDeterminingReader);
    manager->determineReaderType();
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeUnknown);
    EXPECT_EQ(manager->readerState(), ZUDReaderManagerReaderStateUnknown);
}

TEST_F(ReaderManagerState, DetectionActsOnlyWhileDetermining) {
    // PinPlus is allowed here so that the unplugged type is the one thing that can hold detection
    // back.
    allowOnAudioJack(ZUDReaderMaskPinPlus);
    manager->setReaderType(ZUDReaderManagerReaderTypeDeviceUnplugged);
    manager->determineReaderType();
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeDeviceUnplugged);
}

TEST_F(ReaderManagerState, DatecsPredicatesFollowTheType) {
    // The range runs one past the last named type, 5, so that an invalid value is shown to be
    // neither a Datecs reader nor pollable. Of the two Datecs types, 2 and 3, just 2 supports
    // polling.
    for (unsigned long type = 0; type <= 6; ++type) {
        EXPECT_EQ(ZUDReaderManager::isAnyDatecsReaderType(type), type == 2 || type == 3) << type;
        EXPECT_EQ(ZUDReaderManager::isPollingSupportedForReader(type), type == 2) << type;
    }
    manager->setReaderType(ZUDReaderManagerReaderTypeAudioSCR_B);
    EXPECT_TRUE(manager->anyDatecsReaderIsPluggedIn());
    // A Datecs type alone is not enough: once the state is unplugged the predicate turns false.
    manager->setReaderState(ZUDReaderManagerReaderStateUnplugged);
    EXPECT_FALSE(manager->anyDatecsReaderIsPluggedIn());
}

} // namespace
} // namespace payment::test
