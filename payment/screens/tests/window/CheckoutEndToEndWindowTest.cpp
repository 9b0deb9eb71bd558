/*
 * Takes checkouts from the facade's request to its single answer, with the screens in a window and
 * the back end played by a double. startCheckout sets the double's rules, calls the facade and
 * waits until the presenter shows the payment container. The options screen in it is built by the
 * factory that makeStepController installs, with a counting data source in front of its table.
 * Tests then click or press keys and read the outcome from the recorded step controller, the
 * CheckoutAnswer and the double's requests. The double and the device's screen size are shared
 * beyond one test, so SetUp and TearDown reset what they touch.
 */
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/checkout/tests/KelvoSDKFixture.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/screens/KLVPaymentCheckoutScreens.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVPaymentOptionsVC.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/tests/TempDir.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <map>

namespace payment {
namespace {

using backenddouble::BackendDouble;
using nlohmann::json;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::ViewController;

// The components run from 0 to 1; as bytes this colour is 204, 51, 102, which the icon test reads
// back from the cell.
const platform::ui::Color kIconColour{0.8, 0.2, 0.4, 1};

// The options the back end offers: Card, SMS switched off, and Cash; with `iconsFrom`, Card's
// and Cash's icons are there.
json optionsFlow(const std::optional<std::string>& iconsFrom) {
    // Both scales point to the same path, so the request is the same whichever one the screen
    // picks. The lambda reads `iconsFrom` unchecked and may be called only when it is set.
    auto icon = [&](const std::string& name) {
        return json{{"1x", *iconsFrom + "/icons/" + name}, {"2x", *iconsFrom + "/icons/" + name}};
    };
    // The fixture supplies the rest of the flow; its screens are replaced as a whole by the one
    // options screen.
    json flow = test::packageFixture("model/tests/fixtures/checkout/flow.json");
    flow["screens"] =
        json::array({{{"type", "payment_options"},
                      {"ref", "options"},
                      {"title", "Pay with"},
                      {"buttons", json::array({{{"ref", "card"}, {"name", "Card"}},
                                               {{"ref", "sms"}, {"name", "SMS"}, {"disabled", 1}},
                                               {{"ref", "cash"}, {"name", "Cash"}}})}}});
    if (iconsFrom) {
        flow["screens"][0]["supp_info"]["images"] = {{"card", icon("card.png")},
                                                     {"cash", icon("cash.png")}};
    }
    // Names the screen to open by its ref, so it has to match the "ref" given above.
    flow["show_screen"] = "options";
    return flow;
}

// Hands the table's questions to the screen, counting how often each row's cell was asked for.
class CountingDataSource final : public platform::ui::TableViewDataSource {
public:
    explicit CountingDataSource(std::shared_ptr<KLVPaymentOptionsVC> screen)
        : screen_(std::move(screen)) {}
    long tableViewNumberOfRowsInSection(TableView& table, long section) override {
        return screen_->tableViewNumberOfRowsInSection(table, section);
    }
    std::shared_ptr<platform::ui::TableViewCell>
    tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) override {
        // A row not yet in the map starts at 0, so the first question makes it 1. A reload would
        // ask again and make it 2.
        ++cellsAsked[path.row];
        return screen_->tableViewCellForRowAtIndexPath(table, path);
    }

    std::map<long, int> cellsAsked;

private:
    // Shared ownership keeps the screen alive for as long as the table's questions may be passed
    // on to it.
    std::shared_ptr<KLVPaymentOptionsVC> screen_;
};

// Made before the facade's services and gone after them: the window owns the main queue they
// post to, and the web service is theirs to use until they go.
struct WindowAndWebService {
    // As a base class listed before KelvoSDKServices this struct is constructed first and
    // destroyed last. Within it the members go in reverse order, the web service before the
    // window.
    platform::hosttest::KitWindow kit{{320, 568}};
    std::unique_ptr<NRVCashierWebService> webService;
};

// A checkout started through the facade against the back-end double, shown by the payment
// screens in a real window on the phone profile. The dialog subsystem is a double that makes
// the screens by type, as the real one does; option icons come from the double through an
// image cache that trusts only its authority and pins its chain.
class CheckoutEndToEndWindowTest : public ::testing::Test,
                                   protected WindowAndWebService,
                                   protected test::KelvoSDKServices {
protected:
    void SetUp() override {
        // Matches the size of the window. The setting is global, so TearDown puts 1024 by 768 back
        // for the tests that follow.
        platform::Device::current().setScreenSize(320, 568);
        PersistentIdentifier::setVendorIdentifier(
            [] { return std::string("4F2A9C1E-77B0-4C55-9E1A-0D3B5A6C7E80"); });
        // Requests recorded by an earlier test would otherwise answer the icon test's question
        // whether a path was asked for.
        backend().clearRequests();
        webService = test::cashierWebServiceOn(backend());
        // Setting the token directly spares these tests a login call.
        webService->setAccessToken("token-1");
        // The screens are fetched through a lambda when they are needed, and a wait the services
        // ask for is spent by advancing the window.
        startServices(
            *webService, [this] { return screens; },
            [this](platform::Duration d) { kit.advance(d); });
        kit.setRootViewController(presenter);
    }
    void TearDown() override {
        // The facade goes first. Transfers still running are then waited for while the window and
        // the icon cache exist, because the members and bases are destroyed right after this.
        state.reset();
        EXPECT_TRUE(kit.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; }));
        platform::Device::current().setScreenSize(1024, 768);
    }

    static BackendDouble& backend() { return test::sharedBackendDouble(); }

    std::shared_ptr<KLVCheckoutStepController> makeStepController() {
        auto step = std::make_shared<test::RecordingStepController>();
        // The controller stores the factory, so capturing a shared pointer to itself would form a
        // cycle and it would never be freed.
        std::weak_ptr<KLVCheckoutStepController> weak = step;
        step->screenFactory = [this, weak](const auto& record, auto&) -> ViewController::Ptr {
            if (record->typeInternalString() != "payment_options") {
                return nullptr;
            }
            auto screen = KLVPaymentOptionsVC::dialogControllerWithScreen(record, weak);
            // Has to be in place before the view loads and rows begin to ask for icons.
            screen->setResourceManager(&icons);
            // Called for its effect: the view is loaded before the data source is replaced, so
            // that loading can't put the screen's own one back.
            screen->view();
            optionsTable = std::make_shared<CountingDataSource>(screen);
            screen->tableView().setDataSource(optionsTable);
            return screen;
        };
        steps.push_back(step);
        return step;
    }

    // Starts the checkout with the options flow, with icons when the double is given rules for
    // them; true once the container has come up.
    bool startCheckout(test::CheckoutAnswer& answer, const std::vector<json>& iconRules = {}) {
        // Without icon rules the flow has no image entries, and the options are shown without any
        // download.
        auto iconsFrom = iconRules.empty() ? std::nullopt : std::optional(backend().origin());
        json rules =
            json::array({BackendDouble::resultRule("checkoutFlow", optionsFlow(iconsFrom))});
        for (const auto& rule : iconRules) {
            rules.push_back(rule);
        }
        backend().setRules(rules);
        state->checkoutWithRequest(test::coffeeCheckoutRequest(), presenter, test::into(answer));
        // Reports failure to the caller instead of asserting here, so that the test itself stops
        // at its ASSERT_TRUE.
        if (!kit.runUntil([&] { return presenter->presentedViewController() != nullptr; })) {
            return false;
        }
        // Lets the presentation finish, so that clicks land on views that have stopped moving.
        kit.advance(std::chrono::seconds(1));
        return true;
    }

    KLVPaymentNavigationController* container() const {
        // Gives null both when nothing is presented and when it is something other than the
        // payment container. The pointer is borrowed and ends with the presentation.
        return dynamic_cast<KLVPaymentNavigationController*>(
            presenter->presentedViewController().get());
    }
    KLVPaymentOptionsVC* optionsScreen() const {
        auto* shown = container();
        return shown ? dynamic_cast<KLVPaymentOptionsVC*>(shown->topViewController().get())
                     : nullptr;
    }
    // What the container's Cancel leaves, clicked or pressed by Escape: the outcome waits for
    // the container to go and comes once, as a cancellation.
    void expectCancelledOnce(test::CheckoutAnswer& answer) {
        EXPECT_EQ(answer.calls, 0) << "the outcome waits for the container to go";
        kit.advance(std::chrono::seconds(1));

        // at() throws if no step controller was made, where an index would read past the end.
        auto& step = *steps.at(0);
        EXPECT_EQ(step.directiveActions, std::vector<std::string>{"dismiss"});
        // The dismissal lies between the two handling events, so the action counts as handled only
        // after the container has gone.
        EXPECT_EQ(step.events,
                  (std::vector<std::string>{"will-handle", "dismissed", "did-handle"}));
        ASSERT_EQ(answer.calls, 1);
        EXPECT_TRUE(answer.onMainQueue);
        ASSERT_TRUE(answer.result);
        // A cancellation comes as a result without success and not as an error, so both have to be
        // checked.
        EXPECT_FALSE(answer.result->success());
        EXPECT_FALSE(answer.error);
        EXPECT_FALSE(state->checkoutInProgress());
        EXPECT_FALSE(presenter->presentedViewController());
        // Time for a second outcome to arrive, which the count below would show.
        kit.advance(std::chrono::seconds(1));
        EXPECT_EQ(answer.calls, 1);
    }
    platform::ui::TableViewCell* optionCell(long row) const {
        auto* screen = optionsScreen();
        return screen ? screen->tableView().cellForRowAtIndexPath(IndexPath::forRow(row, 0))
                      : nullptr;
    }

    // Declared before the icon cache, which is built on its path, and so removed after it.
    platform::test::TempDir iconFolder;
    ZUDResourceManager icons{iconFolder / "icons",
                             platform::HttpsClient(platform::HttpsTrust{
                                 backend().authorityFile(), {}, backend().chainFingerprints()})};
    // Holds the step controllers so that their records can still be read once the container is
    // dismissed.
    std::vector<std::shared_ptr<test::RecordingStepController>> steps;
    std::shared_ptr<CountingDataSource> optionsTable;
    std::shared_ptr<KLVPaymentCheckoutScreens> screens =
        std::make_shared<KLVPaymentCheckoutScreens>(
            [this](auto) { return makeStepController(); },
            [this]() -> ZUDPaymentManager& { return *paymentManager; }, nullptr);
    ViewController::Ptr presenter = std::make_shared<ViewController>();
};

TEST_F(CheckoutEndToEndWindowTest, ClickedOptionsReachTheStepControllerWithTheirButtons) {
    test::CheckoutAnswer answer;
    ASSERT_TRUE(startCheckout(answer));
    ASSERT_NE(container(), nullptr) << "the payment container is presented";
    ASSERT_NE(optionsScreen(), nullptr);
    EXPECT_EQ(optionsScreen()->currentScreen()->ref(), "options");
    ASSERT_EQ(steps.size(), 1u);
    auto& step = *steps[0];
    EXPECT_EQ(step.currentScreen.get(), optionsScreen());
    EXPECT_EQ(step.navController.lock()->viewController().get(), container());

    // Cash is the third button but sits in row 4, so a row number is not a button's index.
    // Clicking Card afterwards shows that a first choice leaves the options usable.
    for (long row : {4L, 0L}) {
        auto* cell = optionCell(row);
        ASSERT_NE(cell, nullptr) << row;
        ASSERT_TRUE(kit.click(*cell)) << row;
    }
    ASSERT_TRUE(kit.runUntil([&] { return step.handledButtons.size() == 2; }));
    EXPECT_EQ(step.handledButtons[0]->ref(), "cash");
    EXPECT_EQ(step.handledButtons[1]->ref(), "card");
    EXPECT_EQ(step.confirmationsAsked, (std::vector<bool>{true, true}));
    EXPECT_EQ(answer.calls, 0) << "choosing a way to pay does not end the checkout";
    EXPECT_TRUE(state->checkoutInProgress());
}

TEST_F(CheckoutEndToEndWindowTest, CancelClickedEndsTheCheckoutOnceThroughTheStepController) {
    test::CheckoutAnswer answer;
    ASSERT_TRUE(startCheckout(answer));
    ASSERT_NE(container(), nullptr);
    auto* cancel = container()->navigationBar().leftButton();
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(kit.click(*cancel));
    expectCancelledOnce(answer);
}

TEST_F(CheckoutEndToEndWindowTest, EscapeEndsTheCheckoutAsCancelDoes) {
    test::CheckoutAnswer answer;
    ASSERT_TRUE(startCheckout(answer));
    ASSERT_NE(container(), nullptr);
    // Differs from the test before in the trigger alone; the outcome is held to the same checks.
    ASSERT_TRUE(kit.key("Escape"));
    expectCancelledOnce(answer);
}

// The icon goes into the cell already shown, which the table is not asked for again; an icon
// the server cannot give leaves the placeholder.
TEST_F(CheckoutEndToEndWindowTest, AnOptionIconArrivesByDownloadWithoutATableReload) {
    auto png = platform::ui::Image::render({24, 24}, 1, [](platform::ui::GraphicsContext& g) {
                   g.fillRect({0, 0, 24, 24}, kIconColour);
               })->pngData();
    json missing = BackendDouble::bytesRule("/icons/cash.png", {}, "text/plain");
    // The rule is made as an ordinary answer with an empty body, then turned into a failure by its
    // status.
    missing["status"] = 404;
    test::CheckoutAnswer answer;
    ASSERT_TRUE(startCheckout(
        answer, {BackendDouble::bytesRule("/icons/card.png", png, "image/png"), missing}));
    auto* card = optionCell(0);
    ASSERT_NE(card, nullptr);
    auto placeholder = kelvoSharedImageNamed("paymentMethodIcon-placeholder");
    ASSERT_TRUE(placeholder);
    // The placeholder is recognised as the same image object, so the wait ends as soon as another
    // image is put into the cell.
    ASSERT_TRUE(kit.runUntil([&] { return card->imageView().image() != placeholder; }));
    auto asked = [&](const std::string& path) {
        for (const auto& request : backend().requests()) {
            if (request.value("path", "") == path) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(asked("/icons/card.png"));
    // Cash keeps its placeholder in the end, which would also be true before its request went out.
    // The waits make sure the request was sent, the transfers have ended and the result has had
    // time to reach the cell.
    ASSERT_TRUE(kit.runUntil([&] { return asked("/icons/cash.png"); }));
    ASSERT_TRUE(kit.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; }));
    kit.advance(std::chrono::milliseconds(100));

    // The same cell object is still in the row, so the icon was put into it and not into a
    // replacement.
    EXPECT_EQ(optionCell(0), card);
    EXPECT_EQ(optionsTable->cellsAsked[0], 1) << "the table was reloaded";
    EXPECT_EQ(optionsTable->cellsAsked[4], 1);
    auto pixel = card->imageView().image()->pixelAt(12, 12);
    // 0.8, 0.2 and 0.4 times 255 give 204, 51 and 102: the pixel in the middle is the downloaded
    // icon's.
    EXPECT_EQ(std::make_tuple(pixel.r, pixel.g, pixel.b), std::make_tuple(204, 51, 102));
    EXPECT_EQ(optionCell(4)->imageView().image(), placeholder);
}

} // namespace
} // namespace payment
