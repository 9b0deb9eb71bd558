// Tool tips: their sizes, the show counters across app runs, the process-wide durations and
// the one-at-a-time rule, however a tip leaves its host.
#include "payment/NRVUIElements/NRVToolTip.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace payment {
namespace {

using namespace platform;
using ui::make;

// Draws nothing, because the tests only depend on the image's size.
ui::Image::Ptr imageOf(ui::Size size) {
    return ui::Image::render(size, 1, [](ui::GraphicsContext&) {});
}

// NRVToolTip keeps its current tip, durations, defaults store and list of seen keys in static
// state. The fixture therefore sets all of these before each test and ends any tip afterwards, so
// that the tests can run in any order.
struct ToolTip : ::testing::Test {
    ui::HeadlessHost host;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    // Carries the process id, so test processes running side by side do not read each other's
    // counters.
    std::filesystem::path defaultsFile;

    // Text fitting depends on font metrics, so the fonts are pinned once before the first test.
    static void SetUpTestSuite() { ui::test::pinTestFonts(); }

    void SetUp() override {
        host.setRootViewController(screen);
        defaultsFile = std::filesystem::temp_directory_path() /
                       ("tooltip-defaults-" + std::to_string(::getpid()) + ".json");
        std::filesystem::remove(defaultsFile);
        // Set anew for each test because the reader notice changes the durations for the whole
        // process, and shortened ones would otherwise reach the next test.
        NRVToolTip::setDisplayDuration(8.0);
        NRVToolTip::setFadeInDuration(0.5);
        NRVToolTip::setFadeOutDuration(0.5);
        newRun();
    }
    void TearDown() override {
        NRVToolTip::hideCurrentToolTip();
        // Nine seconds outlast the 8.0 s display time plus the 0.5 s fade-out, so timers still
        // pending run while the host exists.
        host.advance(seconds(9));
        NRVToolTip::setUserDefaults(nullptr);
        std::filesystem::remove(defaultsFile);
    }

    // A new start of the app: a defaults store read afresh from its file, no keys seen yet.
    std::shared_ptr<UserDefaults> newRun() {
        // A tip from the previous run would block the next one, so it is hidden first; one second
        // is enough for the 0.5 s fade-out.
        NRVToolTip::hideCurrentToolTip();
        host.advance(seconds(1));
        auto defaults = std::make_shared<UserDefaults>(defaultsFile);
        NRVToolTip::setUserDefaults(defaults);
        // Forgets which keys this run has seen. The counts survive because the new store reads
        // them back from the file.
        NRVToolTip::resetRuntimeCounter();
        return defaults;
    }
    bool showKeyed(const std::string& key, bool oncePerRun = true) {
        return NRVToolTip::showInView(screen->view().shared_from_this(), std::string("Hint"),
                                      nullptr, nullptr, key, 2, oncePerRun);
    }
    // Lets the tip go at once, as a tap would, so the next one may show.
    void hideNow() {
        NRVToolTip::hideCurrentToolTip();
        // Runs what is due without moving the clock, so the old tip may still be fading. That does
        // not matter, because the next tip may show as soon as the hiding has begun.
        host.runPending();
    }
};

// The odd host size makes the centring visible in half points. The image-only tip is 60+10 by
// 40+10, so x is (301-70)/2 = 115.5 and y is (401-50)/2 = 175.5. The text tip is 250 by 150 plus
// the 40 of its image, giving (301-250)/2 = 25.5 and (401-190)/2 = 105.5.
TEST_F(ToolTip, SizesAndPlaces) {
    auto host301 = make<ui::View>(ui::Rect{0, 0, 301, 401});
    screen->view().addSubview(host301);
    struct Case {
        const char* name;
        // A callback rather than a finished tip, because each tip can only be shown once the one
        // before it has been hidden.
        std::function<bool()> show;
        ui::Rect frame;
    } cases[] = {
        {"an image-only tip is 10 points larger than its image",
         [&] {
             return NRVToolTip::showInView(host301, imageOf({60, 40}));
         },
         {115.5, 175.5, 70, 50}},
        {"the default size grows by the images' heights",
         [&] {
             return NRVToolTip::showInView(host301, std::string("Plug in the reader"),
                                           imageOf({30, 40}), nullptr, std::nullopt);
         },
         {25.5, 105.5, 250, 190}},
        {"a given size is kept",
         [&] {
             return NRVToolTip::showInView(host301, std::string("Hi"), nullptr, nullptr,
                                           std::nullopt, 2, true, {100, 60});
         },
         {100.5, 170.5, 100, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.show());
        auto tip = NRVToolTip::currentToolTip();
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->superview(), host301.get());
        EXPECT_EQ(tip->frame(), c.frame);
        hideNow();
    }
}

TEST_F(ToolTip, AnImageOnlyTipShowsItsImageBelowTheTopEdgeAndNoText) {
    ASSERT_TRUE(NRVToolTip::showInView(screen->view().shared_from_this(), imageOf({60, 40})));
    auto tip = NRVToolTip::currentToolTip();
    // Forces the layout now, as the image frames are read on the next lines.
    tip->layoutIfNeeded();
    // The tip is 50 high for an image of 40, so 5 points stay free above it, and the image view
    // takes the full width of 70.
    EXPECT_EQ(tip->topImageView().frame(), (ui::Rect{0, 5, 70, 40}));
    EXPECT_FALSE(tip->topImageView().isHidden());
    EXPECT_TRUE(tip->bottomImageView().isHidden());
    EXPECT_EQ(tip->text(), "");
}

TEST_F(ToolTip, AKeyedTipShowsInThreeRunsAndOncePerRun) {
    for (int run = 1; run <= 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        auto defaults = newRun();
        // The stored count before this call is 0, 1 and 2 in the first three runs, and each of
        // them shows and adds one. Run 4 finds 3 and is refused.
        EXPECT_EQ(showKeyed("tip.reader"), run <= 3);
        hideNow();
        EXPECT_FALSE(showKeyed("tip.reader")) << "once per run";
        // Read after the refused second attempt as well, so it also proves that a refusal is not
        // counted.
        EXPECT_EQ(defaults->integerForKey("tip.reader"), std::min(run, 3));
    }
    newRun();
    auto defaults = newRun();
    defaults->setInteger(0, "tip.again");
    EXPECT_TRUE(showKeyed("tip.again", false));
    hideNow();
    EXPECT_TRUE(showKeyed("tip.again", false)) << "without the once-per-run rule";
    EXPECT_EQ(defaults->integerForKey("tip.again"), 1) << "a run counts once";
    hideNow();
    // Only the seen keys are forgotten while the same store stays in use, so the next show counts
    // as another run and takes the stored 1 to 2.
    NRVToolTip::resetRuntimeCounter();
    EXPECT_TRUE(showKeyed("tip.again"));
    EXPECT_EQ(defaults->integerForKey("tip.again"), 2) << "a forgotten run counts again";
}

TEST_F(ToolTip, OneTipAtATimeUntilTheFirstStartsToHide) {
    auto defaults = newRun();
    ASSERT_TRUE(showKeyed("tip.first"));
    EXPECT_FALSE(showKeyed("tip.second"));
    // The refused tip must not use up one of its runs.
    EXPECT_EQ(defaults->integerForKey("tip.second"), 0);
    auto first = NRVToolTip::currentToolTip();
    first->hide();
    EXPECT_TRUE(showKeyed("tip.second")) << "while the first is still fading";
    EXPECT_NE(first->superview(), nullptr);
    // Just past the 0.5 s fade-out, after which the first tip has left its host.
    host.advance(seconds(0.6));
    EXPECT_EQ(first->superview(), nullptr);
}

TEST_F(ToolTip, TipsKeepWorkingHoweverATipLeavesItsHost) {
    ASSERT_TRUE(showKeyed("tip.a", false));
    // Bypasses hide(), so the tip has to give up its place as the current one merely by leaving
    // the view.
    NRVToolTip::currentToolTip()->removeFromSuperview();
    EXPECT_TRUE(showKeyed("tip.b", false)) << "after a tip was removed directly";

    auto doomed = make<ui::View>(ui::Rect{0, 0, 300, 300});
    screen->view().addSubview(doomed);
    hideNow();
    ASSERT_TRUE(NRVToolTip::showInView(doomed, imageOf({20, 20})));
    doomed->removeFromSuperview();
    // Gives up the test's own reference too, while the tip's 8 s display time is still running.
    doomed.reset();
    EXPECT_TRUE(showKeyed("tip.c", false)) << "after its host went away";
    // Passes the 8.0 s at which both the lost tip and tip.c are due to hide.
    host.advance(seconds(8.1));
    EXPECT_EQ(NRVToolTip::currentToolTip(), nullptr) << "the late hide of the lost tip is harmless";
    EXPECT_TRUE(showKeyed("tip.d", false));
}

TEST_F(ToolTip, TheReaderNoticeLeavesItsShortDurationsInForce) {
    auto window = host.window().shared_from_this();
    NRVToolTip::displayDefaultToolTipWithIconImage(imageOf({60, 40}));
    auto first = NRVToolTip::currentToolTip();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->superview(), window.get()) << "over the key window";
    // showInView would refuse while another tip is current; the notice hides the current one and
    // takes its place.
    NRVToolTip::displayDefaultToolTipWithIconImage(imageOf({30, 30}));
    auto second = NRVToolTip::currentToolTip();
    ASSERT_NE(second, first) << "the second replaces the first at once";
    host.advance(seconds(0.9));
    EXPECT_NE(first->superview(), nullptr) << "the first fades out for 1.0 s";
    // Brings the fade to 1.1 s, past its 1.0 s.
    host.advance(seconds(0.2));
    EXPECT_EQ(first->superview(), nullptr);
    // Makes 2.3 s since the second notice appeared, which covers its 1.0 s display and 1.0 s fade,
    // so nothing blocks the plain tip below.
    host.advance(seconds(1.2));

    ASSERT_TRUE(NRVToolTip::showInView(screen->view().shared_from_this(), std::string("Hint"),
                                       nullptr, nullptr, std::nullopt));
    auto full = NRVToolTip::currentToolTip();
    // SetUp asked for 8.0 s, so hiding between 0.95 s and 1.05 s can only come from the durations
    // the notice left behind. The fade then runs from 1.0 s to 2.0 s: still attached at 1.95 s,
    // gone at 2.1 s.
    host.advance(seconds(0.95));
    EXPECT_EQ(NRVToolTip::currentToolTip(), full);
    host.advance(seconds(0.1));
    EXPECT_EQ(NRVToolTip::currentToolTip(), nullptr) << "hidden after 1.0 s, not 8.0 s";
    host.advance(seconds(0.9));
    EXPECT_NE(full->superview(), nullptr);
    host.advance(seconds(0.15));
    EXPECT_EQ(full->superview(), nullptr) << "after the 1.0 s fade-out";
}

TEST_F(ToolTip, ALongTextShrinksOnePointAtATimeDownToTen) {
    std::string longText;
    for (int i = 0; i < 40; ++i) {
        // Forty times seven characters make 280, too many for the default size at 18 points.
        longText += "reader ";
    }
    // None: some whole size between the two.
    struct Case {
        std::string text;
        ui::Size size;
        // The short text keeps the starting size of 18 and the smallest box forces the lower bound
        // of 10. The middle case depends on font metrics, so it is only bounded.
        std::optional<double> exact;
    } cases[] = {
        {"Hi", {250, 150}, 18}, {longText, {250, 150}, std::nullopt}, {longText, {120, 60}, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        ASSERT_TRUE(NRVToolTip::showInView(screen->view().shared_from_this(), c.text, nullptr,
                                           nullptr, std::nullopt, 2, true, c.size));
        auto tip = NRVToolTip::currentToolTip();
        tip->layoutIfNeeded();
        double size = tip->textLabel().font().size();
        if (c.exact) {
            EXPECT_EQ(size, *c.exact);
        } else {
            EXPECT_LT(size, 18);
            EXPECT_GT(size, 10);
            // A fractional size would mean the text was scaled to fit instead of reduced in whole
            // points.
            EXPECT_EQ(size, std::floor(size));
        }
        hideNow();
    }
}

} // namespace
} // namespace payment
