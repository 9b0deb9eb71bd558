/*
 * Checks how the transaction progress screen and its animation are read from JSON, including what
 * is refused and what falls back to a default. Screens are built in two ways: through the general
 * signup screen factory, which chooses a class from the type, and directly through the progress
 * screen's own initializer. The two differ in how strict they are about the type, and one test
 * pins that difference down.
 */
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/KLVJSTransactionProgressScreen.h"

#include "platform/ui/MainScreen.h"

#include "FixtureFile.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(TransactionProgress, ScreenFromTheClusterHasMessageSpinnerImageAndAnimation) {
    platform::ui::setMainScreen(platform::ui::DeviceProfile::phone568());
    // The general factory returns the base type, so the cast gives null both when parsing fails
    // and when another class was built. The assertion below therefore covers the choice of class
    // as well.
    auto screen = std::dynamic_pointer_cast<KLVJSTransactionProgressScreen>(
        KLVJSSignupScreen::initWithJson(testing::fixtureJson("progress", "progress_screen.json")));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->type(), KLVSignupScreenType::TransactionProgress);
    EXPECT_EQ(screen->ref(), "12");
    EXPECT_EQ(screen->cancelButtonTitle(), "Abort");
    EXPECT_EQ(screen->message(), "Insert, swipe or tap the card");
    EXPECT_TRUE(screen->showActivityIndicator());
    ASSERT_NE(screen->overlayImageResource(), nullptr);
    EXPECT_EQ(screen->overlayImageResource()->urlString1x(), "https://cdn.example.org/overlay.png");
    ASSERT_NE(screen->animation(), nullptr);
    EXPECT_EQ(screen->animation()->type(), "card_entry");
    EXPECT_EQ(screen->animation()->optionsArray(),
              (std::vector<std::string>{"swipe", "tap", "insert"}));

    const std::string text = screen->description();
    // Searching for both lines as one string also fixes their order and that nothing stands
    // between them.
    EXPECT_NE(text.find("\n message: Insert, swipe or tap the card\n showActivityIndicator: YES"),
              std::string::npos);
}

TEST(TransactionProgress, SpinnerAndMessageDefaults) {
    // Only 1 and true turn the spinner on. A missing value, 0 and -1 all leave it off, so a
    // negative number is not treated as true merely for being nonzero.
    const Json cases = Json::array({
        {{"spinner", -1}, {"expected", false}},
        {{"expected", false}},
        {{"spinner", 0}, {"expected", false}},
        {{"spinner", 1}, {"expected", true}},
        {{"spinner", true}, {"expected", true}},
    });
    // Each entry is copied, since the loop removes the expectation and adds the screen's own keys
    // before parsing, and the table is const.
    for (Json entry : cases) {
        const bool expected = entry["expected"].get<bool>();
        entry.erase("expected");
        entry["type"] = "transaction_progress";
        entry["message"] = "";
        auto screen = KLVJSTransactionProgressScreen::initWithJson(entry);
        ASSERT_NE(screen, nullptr) << entry.dump();
        EXPECT_EQ(screen->showActivityIndicator(), expected) << entry.dump();
        // An empty message reads as absent, yet the JSON written back still carries the empty
        // string.
        EXPECT_FALSE(screen->message());
        EXPECT_EQ(screen->proxyForJson()["message"], "");
    }
}

// An animation without a type and an image given as a plain string are each dropped on their own.
// The screen is still built, with null in their place.
TEST(TransactionProgress, RefusedPartsLeaveTheScreen) {
    Json json = testing::fixtureJson("progress", "progress_screen.json");
    json["animation"].erase("type");
    json["image"] = "https://cdn.example.org/overlay.png";
    auto screen = KLVJSTransactionProgressScreen::initWithJson(json);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->animation(), nullptr);
    EXPECT_EQ(screen->imageResource(), nullptr);
}

// The direct initializer refuses a missing type but accepts an empty one. The general factory
// returns null for that same empty type.
TEST(TransactionProgress, TypeRulesWhenBuiltDirectly) {
    EXPECT_EQ(KLVJSTransactionProgressScreen::initWithJson(Json{{"message", "Wait"}}), nullptr);
    const Json emptyType = {{"type", ""}, {"message", "Wait"}};
    auto direct = KLVJSTransactionProgressScreen::initWithJson(emptyType);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->message(), "Wait");
    EXPECT_EQ(KLVJSSignupScreen::initWithJson(emptyType), nullptr);
}

TEST(TransactionProgress, AnimationEquality) {
    const Json cases = testing::fixtureJson("progress", "animations.json");
    for (const Json& entry : cases) {
        SCOPED_TRACE(entry["case"].get<std::string>());
        auto left = KLVJSTransactionProgressAnimation::initWithJson(entry["left"]);
        auto right = KLVJSTransactionProgressAnimation::initWithJson(entry["right"]);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        // Equality is asked from both sides, so a comparison that looks at only one side's fields
        // would show up.
        EXPECT_EQ(left->isEqualToAnimation(right.get()), entry["equal"].get<bool>());
        EXPECT_EQ(right->isEqualToAnimation(left.get()), entry["equal"].get<bool>());
    }
    auto animation = KLVJSTransactionProgressAnimation::initWithJson(
        Json{{"type", "entry"}, {"options", {"tap"}}});
    EXPECT_FALSE(animation->isEqualToAnimation(nullptr));
    EXPECT_EQ(KLVJSTransactionProgressAnimation::initWithJson(Json{{"options", {"tap"}}}), nullptr);
}

} // namespace
} // namespace payment
