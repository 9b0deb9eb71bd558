#include "payment/reader-setup/container/KLVTerminalSetupNavigationController.h"
#include "payment/reader-setup/container/ZUDSettingReaderManualSelectVC.h"
#include "payment/reader-setup/container/tests/window/WalkthroughStandIns.h"
#include "payment/reader-setup/firmware/tests/window/FirmwareWindowFixture.h"

#include "platform/ui/test/ContrastAudit.h"
#include "platform/ui/test/ReferenceImage.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <chrono>

namespace payment::test {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;

class CheckoutPreferencesWindowTest : public FirmwareWindowFixture {
protected:
    // Logs the merchant in with these feature states and the double keeping its settings.
    void open(const std::string& cash, const std::string& mobile, const std::string& readers,
              const nlohmann::json& merchantRule = nlohmann::json::object(), int selected = 1) {
        // The same account is used for the login and for the backend's rule, so the screen's
        // starting state and the state that writes are applied to agree.
        auto account = merchantAccount();
        account["settings"]["cash_payment"] = cash;
        account["settings"]["mobile_payment"] = mobile;
        account["settings"]["reader_payment"] = readers;
        account["settings"]["checkout_preference_id"] = selected;
        ASSERT_TRUE(logInDefaultService(
            backend(), [this](auto done) { return kit.runUntil(done); }, account));
        // The rule is copied so that a test can pass extra behaviour, such as a refused setting,
        // and still have the merchant added to it.
        auto rule = merchantRule;
        rule["merchant"] = account;
        backend().setRules(nlohmann::json::array({rule}));
        screen = ZUDSettingReaderManualSelectVC::create();
        screen->setCompletionBlock([this](bool success, auto) { completions.push_back(success); });
        container = std::make_shared<KLVNavigationControllerWithDefaultRotation>(screen);
        presenter->present(container, false);
        kit.advance(500ms);
    }

    ui::TableViewCell* cell(long section, long row) {
        return screen->tableView().cellForRowAtIndexPath({section, row});
    }
    // The switch sits in row 0 of its section. The result is null when that cell is not there or
    // carries no switch, as in an enforced reader section, where row 0 is a reader.
    ui::Switch* switchAt(long section) {
        auto* shown = cell(section, 0);
        return shown ? dynamic_cast<ui::Switch*>(shown->accessoryView().get()) : nullptr;
    }
    // Asks the backend afresh on each call, so it can be polled inside runUntil.
    std::vector<nlohmann::json> writes() { return callsOf(backend(), "updateDetails"); }

    WalkthroughStandIns standIns;
    std::shared_ptr<ZUDSettingReaderManualSelectVC> screen;
    std::shared_ptr<KLVNavigationControllerWithDefaultRotation> container;
    std::vector<bool> completions;
};

TEST_F(CheckoutPreferencesWindowTest, SectionsAndRowsFollowTheFeatureStates) {
    struct Case {
        const char* cash;
        const char* mobile;
        const char* readers;
        std::vector<NRVFeatureType> sections;
        // -1 stands for a table with no reader section at all, which differs from a section
        // holding just its switch.
        long readerRows;
    };
    // Reader rows are the switch plus two readers: ON gives 1 + 2 = 3, OFF leaves the switch alone
    // for 1, and ENFORCED drops the switch for 2. OFF keeps a section because it can be turned on,
    // while UNAVAILABLE removes it, as ENFORCED does for cash.
    const Case cases[] = {
        {"ON",
         "OFF",
         "ON",
         {NRVFeatureTypeCashPayment, NRVFeatureTypeMobilePayment, NRVFeatureTypeReaderPayment},
         3},
        {"ENFORCED", "UNAVAILABLE", "ENFORCED", {NRVFeatureTypeReaderPayment}, 2},
        {"ON", "UNAVAILABLE", "OFF", {NRVFeatureTypeCashPayment, NRVFeatureTypeReaderPayment}, 1},
        {"OFF", "ON", "UNAVAILABLE", {NRVFeatureTypeCashPayment, NRVFeatureTypeMobilePayment}, -1},
    };
    for (const auto& c : cases) {
        open(c.cash, c.mobile, c.readers);
        EXPECT_EQ(screen->sections(), c.sections) << c.cash << c.mobile << c.readers;
        const long section = screen->sectionForType(NRVFeatureTypeReaderPayment);
        if (c.readerRows >= 0) {
            EXPECT_EQ(screen->tableView().numberOfRowsInSection(section), c.readerRows);
            EXPECT_EQ(switchAt(section) != nullptr, std::string(c.readers) != "ENFORCED");
        } else {
            EXPECT_EQ(section, -1);
        }
        // The next case presents a new screen from the same presenter, so this one has to be gone
        // first.
        presenter->dismiss(false);
        kit.advance(300ms);
    }
}

TEST_F(CheckoutPreferencesWindowTest, TheLastMethodCannotBeSwitchedOff) {
    open("ON", "OFF", "OFF");
    auto* cash = switchAt(0);
    ASSERT_TRUE(cash);
    ASSERT_TRUE(kit.click(*cash));
    // The control flips at the click; the screen turns it back on later, after the alert has come
    // up. No write may go out in between.
    EXPECT_FALSE(cash->isOn());
    kit.advance(300ms);
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->title(), "One payment method must stay on");
    kit.advance(250ms);
    EXPECT_TRUE(cash->isOn());
    EXPECT_TRUE(writes().empty());
}

// The list of preferences reads at 4.5:1 as drawn.
TEST_F(CheckoutPreferencesWindowTest, SwitchingReadersOnWritesItAndListsThePreferences) {
    ui::test::pinTestFonts();
    open("ON", "UNAVAILABLE", "OFF");
    // With mobile payment unavailable, cash is section 0 and readers are section 1. Switching on
    // takes that section from one row to three.
    ASSERT_TRUE(kit.click(*switchAt(1)));
    ASSERT_TRUE(kit.runUntil([&] { return screen->tableView().numberOfRowsInSection(1) == 3; }));
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0]["params"]["settings"], nlohmann::json({{"reader_payment", "ON"}}));
    // Lets the new rows settle before the picture is compared, since a snapshot taken during the
    // animation would differ from the reference.
    kit.advance(1s);
    EXPECT_TRUE(ui::test::matchesReference(
        kit.snapshotPNG(), "payment/reader-setup/container/tests/references/preferences.png"));
    EXPECT_EQ(ui::test::unreadableTexts(kit.window()), std::vector<std::string>{});
}

TEST_F(CheckoutPreferencesWindowTest, AFailedWriteShowsTheStoredStateAgain) {
    open("ON", "UNAVAILABLE", "OFF", {{"refuse", {"reader_payment"}}});
    ASSERT_TRUE(kit.click(*switchAt(1)));
    // The recorded call shows that the request arrived, not that its answer came back, so the wait
    // also needs no transfer in flight.
    ASSERT_TRUE(kit.runUntil(
        [&] { return writes().size() == 1 && platform::HttpsClient::transfersInFlight() == 0; }));
    kit.advance(200ms);
    kit.advance(500ms);
    // The switch is looked up again, so the check does not depend on the table having kept the
    // clicked cell.
    ASSERT_TRUE(switchAt(1));
    EXPECT_FALSE(switchAt(1)->isOn());
    EXPECT_EQ(screen->tableView().numberOfRowsInSection(1), 1);
}

TEST_F(CheckoutPreferencesWindowTest, ChoosingAReaderWritesItOpensSetUpAndASuccessfulSetUpCloses) {
    open("ON", "UNAVAILABLE", "ON");
    ASSERT_TRUE(cell(1, 1));
    EXPECT_EQ(cell(1, 1)->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
    ASSERT_TRUE(kit.click(*cell(1, 2)));
    // The result of this wait is not checked here; the assertion on writes() below catches a write
    // that never came.
    kit.runUntil([&] { return writes().size() == 1; });
    kit.advance(500ms);
    ASSERT_TRUE(kit.runUntil([&] { return container->presentedViewController() != nullptr; }));
    ASSERT_EQ(writes().size(), 1u);
    // The account starts with preference 1, ticked in row 1; clicking row 2 sends 2 and no other
    // setting.
    EXPECT_EQ(writes()[0]["params"]["settings"], nlohmann::json({{"checkout_preference_id", 2}}));
    auto setup = std::dynamic_pointer_cast<KLVTerminalSetupNavigationController>(
        container->presentedViewController());
    ASSERT_TRUE(setup);
    kit.advance(1s);
    EXPECT_EQ(cell(1, 2)->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);

    auto walkthrough = standIns.last();
    // Success without a retry ends the set-up. The two seconds that follow cover its closing and
    // the preferences screen's own completion, which must arrive exactly once.
    walkthrough->delegate.lock()->walkthroughControllerDidFinishWithSuccessRetryWithCable(
        *walkthrough, true, false);
    kit.advance(2s);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

// Row 1 is already the stored preference, so the click neither writes nor opens a set-up, unlike
// the click on row 2 in the test above.
TEST_F(CheckoutPreferencesWindowTest, TheSelectedReaderWithoutSetUpChangesNothing) {
    open("ON", "UNAVAILABLE", "ON");
    ASSERT_TRUE(kit.click(*cell(1, 1)));
    kit.advance(500ms);
    EXPECT_FALSE(container->presentedViewController());
    EXPECT_TRUE(writes().empty());
}

} // namespace
} // namespace payment::test
