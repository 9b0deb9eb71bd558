#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/tests/RecordingStepController.h"
#include "payment/screens/KLVPaymentCheckoutScreens.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"
#include "platform/foundation/Device.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/BarButtonItem.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::ui::ViewController;

class PaymentContainerWindowTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Device::current().setScreenSize(320, 568); }
    void TearDown() override { platform::Device::current().setScreenSize(1024, 768); }

    platform::hosttest::KitWindow kit{{320, 568}};
    std::shared_ptr<ZUDPaymentManager> manager = ZUDPaymentManager::create({});
    std::shared_ptr<test::RecordingStepController> step =
        std::make_shared<test::RecordingStepController>();
    KLVPaymentCheckoutScreens screens{[this](auto) { return step; },
                                      [this]() -> ZUDPaymentManager& { return *manager; }, nullptr};
};

// Wired as the checkout facade wires it.
TEST_F(PaymentContainerWindowTest, ClickingCancelEndsTheCheckoutOnceThroughTheStepController) {
    auto first = std::make_shared<KLVPaymentNavigationSubViewController>();
    auto container = screens.makeCheckoutContainer(first);
    std::weak_ptr<KLVCheckoutContainer> weak = container;
    first->navigationItem().setLeftBarButtonItem(std::make_shared<platform::ui::BarButtonItem>(
        platform::ui::SystemItem::Cancel, [weak](auto&) {
            if (auto shown = weak.lock()) {
                shown->dismissCheckoutFlow();
            }
        }));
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
    EXPECT_EQ(step->directiveActions, std::vector<std::string>{"dismiss"});
    EXPECT_EQ(step->events, (std::vector<std::string>{"will-handle", "dismissed", "did-handle"}));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(presenter->presentedViewController());
}

} // namespace
} // namespace payment
