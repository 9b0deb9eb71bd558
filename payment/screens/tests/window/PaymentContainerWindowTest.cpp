/*
 * Puts a checkout container in a 320 by 568 window and checks that clicks on its bar and its
 * option rows arrive at the recording step controller. The fixture owns the payment manager, the
 * step controller and the screens object, which asks for the first two through callbacks. Each
 * test makes a container around a first controller, links container and step controller in both
 * directions, presents it, lets time advance, then clicks and reads what was recorded.
 */
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/screens/KLVPaymentCheckoutScreens.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"
#include "payment/screens/KLVPaymentOptionsVC.h"
#include "platform/foundation/Device.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::ui::ViewController;

class PaymentContainerWindowTest : public ::testing::Test {
protected:
    // Runs after the members below are constructed, so the window already exists when the device
    // size is set to match it. The size is set on the current device, not on the fixture, which is
    // why TearDown sets another one afterwards.
    void SetUp() override { platform::Device::current().setScreenSize(320, 568); }
    void TearDown() override { platform::Device::current().setScreenSize(1024, 768); }

    platform::hosttest::KitWindow kit{{320, 568}};
    std::shared_ptr<ZUDPaymentManager> manager = ZUDPaymentManager::create({});
    std::shared_ptr<test::RecordingStepController> step =
        std::make_shared<test::RecordingStepController>();
    // Both callbacks read the members through this when they are called, whatever the argument.
    // Declared last, this object is destroyed before the manager and the step controller it
    // reaches.
    KLVPaymentCheckoutScreens screens{[this](auto) { return step; },
                                      [this]() -> ZUDPaymentManager& { return *manager; }, nullptr};
};

// Wired as the checkout facade wires it.
TEST_F(PaymentContainerWindowTest, ClickingCancelEndsTheCheckoutOnceThroughTheStepController) {
    auto first = std::make_shared<KLVPaymentNavigationSubViewController>();
    auto container = screens.makeCheckoutContainer(first);
    std::weak_ptr<KLVCheckoutContainer> weak = container;
    // The handler holds the container weakly: the container is made from the controller that
    // carries this button, so a strong capture could close an ownership ring.
    first->navigationItem().setLeftBarButtonItem(std::make_shared<platform::ui::BarButtonItem>(
        platform::ui::SystemItem::Cancel, [weak](auto&) {
            if (auto shown = weak.lock()) {
                shown->dismissCheckoutFlow();
            }
        }));
    // The link is needed both ways: the step controller learns its container, and the container
    // learns which step controller is current.
    step->setNavController(container);
    container->setCurrentDialogStepController(step);
    int runs = 0;
    container->setCompletionBlock([&](auto, const auto&) { ++runs; });
    auto presenter = std::make_shared<ViewController>();
    kit.setRootViewController(presenter);
    presenter->present(container->viewController(), false);
    kit.advance(std::chrono::milliseconds(100));

    auto* nav = dynamic_cast<KLVPaymentNavigationController*>(container->viewController().get());
    ASSERT_NE(nav, nullptr);
    auto* cancel = nav->navigationBar().leftButton();
    ASSERT_NE(cancel, nullptr);
    kit.click(*cancel);
    kit.advance(std::chrono::seconds(1));
    // The exact lists and the count of 1 catch a dismissal that happens twice as well as one that
    // never happens.
    EXPECT_EQ(step->directiveActions, std::vector<std::string>{"dismiss"});
    EXPECT_EQ(step->events, (std::vector<std::string>{"will-handle", "dismissed", "did-handle"}));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(presenter->presentedViewController());
}

// The step controller makes the options screen for a "payment_options" screen, as the dialog
// subsystem does by type.
TEST_F(PaymentContainerWindowTest, ClickingAnOptionHandsItsButtonToTheStepController) {
    Json json = {{"ref", "options"},
                 {"type", "payment_options"},
                 {"buttons", Json::array({{{"ref", "card"}, {"name", "Card"}},
                                          {{"ref", "sms"}, {"name", "SMS"}, {"disabled", 1}}})}};
    auto screen = std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
    // The step controller stores the factory, so a shared pointer captured there would make it own
    // itself.
    std::weak_ptr<KLVCheckoutStepController> weakStep = step;
    step->screenFactory = [weakStep](const auto& record, auto&) -> ViewController::Ptr {
        if (record->typeInternalString() != "payment_options") {
            return nullptr;
        }
        return KLVPaymentOptionsVC::dialogControllerWithScreen(record, weakStep);
    };
    auto first = step->dialogControllerForScreen(screen);
    ASSERT_TRUE(first);
    auto container = screens.makeCheckoutContainer(first);
    step->setNavController(container);
    container->setCurrentDialogStepController(step);
    auto presenter = std::make_shared<ViewController>();
    kit.setRootViewController(presenter);
    presenter->present(container->viewController(), false);
    kit.advance(std::chrono::milliseconds(100));

    auto& table = std::static_pointer_cast<KLVPaymentOptionsVC>(first)->tableView();
    // The test takes row 0 for card and row 2 for sms. The disabled row is clicked first, while an
    // empty list still proves that nothing was handed over.
    auto* disabled = table.cellForRowAtIndexPath(platform::ui::IndexPath::forRow(2, 0));
    ASSERT_NE(disabled, nullptr);
    kit.click(*disabled);
    kit.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(step->handledButtons.empty());

    auto* card = table.cellForRowAtIndexPath(platform::ui::IndexPath::forRow(0, 0));
    ASSERT_NE(card, nullptr);
    kit.click(*card);
    // Asserted, not just expected, because the next line indexes the first element.
    ASSERT_TRUE(kit.runUntil([&] { return !step->handledButtons.empty(); }));
    EXPECT_EQ(step->handledButtons[0]->ref(), "card");
    EXPECT_EQ(step->confirmationsAsked, std::vector<bool>{true});
}

} // namespace
} // namespace payment
