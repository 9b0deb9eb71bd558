/*
 * Drives the payment options screen in a headless host and checks what its table shows: row
 * heights, dimmed options, icons and the subtitle above it. Server JSON becomes a screen record,
 * show() builds the controller around it, lays it out and runs the pending work, and the tests
 * then read cells and frames. Rows alternate between options and gaps, so option n sits at row 2n.
 * The device's screen size is shared by the whole process, which is why the fixture sets it before
 * a test and puts it back afterwards.
 */
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/NRVLayout.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/screens/KLVPaymentOptionsVC.h"
#include "platform/foundation/Device.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace payment {
namespace {

using platform::ui::IndexPath;
using platform::ui::TableViewCell;

// Serves as both the 1x and the 2x address of the card, so the cached picture is found whichever
// scale the screen asks for.
const std::string kCachedIcon = "https://icons.test/card.png";

// The images cover three cases: card has a usable address, sms has one that is no URL, and cash
// has no entry at all.
std::shared_ptr<KLVJSSignupScreen> optionsScreen(const Json& buttons) {
    Json json = {{"ref", "options"},
                 {"type", "payment_options"},
                 {"title", "Pay with"},
                 {"buttons", buttons},
                 {"supp_info",
                  {{"images",
                    {{"card", {{"1x", kCachedIcon}, {"2x", kCachedIcon}}},
                     {"sms", {{"1x", "not a url"}, {"2x", "not a url"}}}}}}}};
    return std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
}

// Three options make five rows: card at 0, SMS at 2, cash at 4, with gaps at 1 and 3. The disabled
// flag is the number 1, not a JSON boolean.
const Json kThreeOptions = Json::array({{{"ref", "card"}, {"name", "Card"}},
                                        {{"ref", "sms"}, {"name", "SMS"}, {"disabled", 1}},
                                        {{"ref", "cash"}, {"name", "Cash"}}});

class PaymentOptionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::ui::test::pinTestFonts(); }
    void SetUp() override { platform::Device::current().setScreenSize(320, 568); }
    // Runs after a failed ASSERT too, so a size changed inside a test does not leak into the next
    // one. The members still exist here; the folder goes before the cache object does.
    void TearDown() override {
        platform::Device::current().setScreenSize(1024, 768);
        std::filesystem::remove_all(folder);
    }

    // The cache is handed over before the host takes the controller, so cells built during layout
    // can already look up their icons in it.
    std::shared_ptr<KLVPaymentOptionsVC> show(const Json& buttons) {
        auto vc = KLVPaymentOptionsVC::dialogControllerWithScreen(optionsScreen(buttons), step);
        vc->setResourceManager(&cache);
        host.setRootViewController(vc);
        vc->view().layoutIfNeeded();
        host.runPending();
        return vc;
    }

    platform::ui::HeadlessHost host;
    // Must stay above cache, which is built from it: members are initialised in the order they are
    // declared. The process id keeps test processes running side by side out of each other's
    // folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("options-icons-" + std::to_string(::getpid()));
    ZUDResourceManager cache{folder, platform::HttpsClient()};
    std::shared_ptr<test::RecordingStepController> step =
        std::make_shared<test::RecordingStepController>();
};

TEST_F(PaymentOptionsTest, OptionsAlternateWithGapsInTheirHeights) {
    auto vc = show(kThreeOptions);
    auto& table = vc->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 5);
    const double heights[] = {69, 10, 69, 10, 69};
    for (long row = 0; row < 5; ++row) {
        EXPECT_EQ(table.rectForRowAtIndexPath(IndexPath::forRow(row, 0)).height(), heights[row])
            << row;
    }
    // The controller itself is asked from here on, since the table has not been laid out again for
    // the new size. Options grow from 69 to 92 points, gaps stay at 10.
    platform::Device::current().setScreenSize(768, 1024);
    EXPECT_EQ(vc->tableViewHeightForRowAtIndexPath(table, IndexPath::forRow(2, 0)), 92);
    EXPECT_EQ(vc->tableViewHeightForRowAtIndexPath(table, IndexPath::forRow(3, 0)), 10);
}

TEST_F(PaymentOptionsTest, AScreenWithoutButtonsShowsAnEmptyTable) {
    auto vc = show(Json::array());
    // Three options give 2 * 3 - 1 = 5 rows, but none must give 0 and not -1.
    EXPECT_EQ(vc->tableView().numberOfRowsInSection(0), 0);
    EXPECT_FALSE(vc->gridButtonAtIndex(0));
}

TEST_F(PaymentOptionsTest, ADisabledOptionIsDimmedWithoutDisclosure) {
    auto vc = show(kThreeOptions);
    auto* enabled = vc->tableView().cellForRowAtIndexPath(IndexPath::forRow(0, 0));
    auto* disabled = vc->tableView().cellForRowAtIndexPath(IndexPath::forRow(2, 0));
    // Fatal on purpose, as both pointers are dereferenced below.
    ASSERT_TRUE(enabled && disabled);
    EXPECT_EQ(enabled->alpha(), 1);
    EXPECT_EQ(enabled->accessoryType(),
              platform::ui::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(disabled->alpha(), 0.35);
    EXPECT_EQ(disabled->accessoryType(), platform::ui::TableViewCellAccessoryType::None);
    EXPECT_EQ(disabled->textLabel()->text(), "SMS");

    // The selection is sent straight to the controller, so the controller has to turn it down
    // itself, whatever the table would let through.
    vc->tableViewDidSelectRowAtIndexPath(vc->tableView(), IndexPath::forRow(2, 0));
    EXPECT_TRUE(step->handledButtons.empty());
    vc->tableViewDidSelectRowAtIndexPath(vc->tableView(), IndexPath::forRow(1, 0));
    EXPECT_TRUE(step->handledButtons.empty()) << "a gap is no option";
}

// The icons are drawn to their edges: they stand in from the screen's edge, the name beside them.
TEST_F(PaymentOptionsTest, IconsStandClearOfTheScreensEdge) {
    auto vc = show(kThreeOptions);
    for (long row : {0, 2, 4}) {
        auto* cell = vc->tableView().cellForRowAtIndexPath(IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        // Brings the icon and label frames up to date before they are read.
        cell->layoutIfNeeded();
        auto& icon = cell->imageView();
        // The icon is measured in the coordinates of the whole screen, because the margin counts
        // from the screen's edge. The next check compares plain frames, which is only meaningful
        // while icon and label share a superview.
        EXPECT_GE(icon.convert(icon.bounds(), &vc->view()).minX(), 15) << row;
        EXPECT_GE(cell->textLabel()->frame().minX(), icon.frame().maxX()) << row;
    }
}

TEST_F(PaymentOptionsTest, ACachedIconShowsAtOnceOthersKeepThePlaceholder) {
    auto icon = platform::ui::Image::render({20, 20}, 1, [](auto&) {});
    // Has to happen before show(), since the test wants the icon in place without a later load.
    cache.addImage(icon, kCachedIcon);
    auto vc = show(kThreeOptions);
    auto placeholder = kelvoSharedImageNamed("paymentMethodIcon-placeholder");
    // Without this check a missing placeholder would equal a missing cell image, and the
    // comparisons below would pass for nothing.
    ASSERT_TRUE(placeholder);
    // Fetches the cell anew on each call, so a cell replaced in the meantime is the one that
    // counts.
    auto imageAt = [&](long row) {
        return vc->tableView()
            .cellForRowAtIndexPath(IndexPath::forRow(row, 0))
            ->imageView()
            .image();
    };
    EXPECT_EQ(imageAt(0), icon);
    EXPECT_EQ(imageAt(2), placeholder) << "an address that is not a URL is ignored";
    EXPECT_EQ(imageAt(4), placeholder) << "no image for the ref";
    // Gives a late load a second of the host's time to replace the placeholder, which must not
    // happen.
    host.advance(std::chrono::seconds(1));
    EXPECT_EQ(imageAt(2), placeholder);
}

TEST_F(PaymentOptionsTest, TheDisabledTextPushesTheTableDown) {
    struct Case {
        std::string disabledText;
        bool subtitleShown;
        double tableBelowTop;
    };
    // Without a text the table starts 20 points below the top inset. With one, the subtitle starts
    // at 10 and the table moves down to 60.
    for (const Case& c : {Case{"", false, 20}, Case{"Some ways are off today", true, 60}}) {
        Json json = {{"ref", "options"},
                     {"type", "payment_options"},
                     {"buttons", kThreeOptions},
                     {"supp_info", {{"disabled_text", c.disabledText}}}};
        auto vc = KLVPaymentOptionsVC::dialogControllerWithScreen(
            std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json)), step);
        vc->setResourceManager(&cache);
        host.setRootViewController(vc);
        vc->view().layoutIfNeeded();
        // Read from the controller, so the expected positions hold whatever the inset is.
        double top = topLayoutInset_NRV(*vc);
        EXPECT_EQ(!vc->subTitleLabel().isHidden(), c.subtitleShown) << c.disabledText;
        EXPECT_EQ(vc->tableView().frame().origin.y, top + c.tableBelowTop) << c.disabledText;
        if (c.subtitleShown) {
            EXPECT_EQ(vc->subTitleLabel().text(), c.disabledText);
            EXPECT_EQ(vc->subTitleLabel().frame().origin.y, top + 10);
        }
    }
}

} // namespace
} // namespace payment
