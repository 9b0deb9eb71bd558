/*
 * Shows the login as a sheet with location use restricted, then shrinks the window step by step
 * and measures the panel that covers the login. All rectangles are compared in window coordinates
 * after a fresh layout. The title and the text must each have the height their lines need, and
 * must come into view within the sheet when the panel is wheeled.
 */
#include "payment/checkout/ZUDLocationManager.h"
#include "payment/screens/KLVSDKWelcomeViewController.h"
#include "payment/screens/ZUDKeychainManager.h"
#include "payment/screens/ZUDWelcomeNavigationController.h"
#include "payment/webservice/NRVCashierWebService.h"

#include "platform/foundation/Device.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/location/LocationManager.h"
#include "platform/location/TestLocationProvider.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::location::AuthorizationStatus;
using platform::ui::Rect;

// Each edge may stick out by half a point, which absorbs rounding: a right edge at 320.4 still
// lies within 320, one at 320.6 does not.
bool within(const Rect& inner, const Rect& outer) {
    constexpr double slack = 0.5;
    return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
           inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
}

// The login as the till shows it: a sheet over the page in a desktop window, on a computer
// whose location use is restricted, so that the panel with the longest text takes its place.
class LocationPanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Device::current().setScreenSize(1024, 768);
        // The test provider and its status are in place before the sheet is presented, so the
        // login finds location use restricted when it appears.
        platform::location::LocationManager::setBackend(provider);
        provider->presetAuthorizationStatus(AuthorizationStatus::Restricted);
        ZUDKeychainManager::setSharedKeychain(nullptr);
        screen->setWebService(&webService);
        screen->setLocationManager(location.get());
        sheet->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
        // The window must be allowed to shrink to the smallest size the test asks for.
        kit.host().setMinimumSize({320, 400});
        kit.showView(platform::ui::make<platform::ui::View>())->present(sheet, true);
        kit.advance(std::chrono::milliseconds(600));
    }
    void TearDown() override { ZUDKeychainManager::useSystemKeychain(); }

    Rect inWindow(platform::ui::View& view) {
        // Lays the tree out first, as frames may be out of date after a resize or a scroll.
        kit.window().layoutTree();
        return view.convert(view.bounds(), nullptr);
    }
    // Wheels the panel until the label is in its sight, as far as the panel scrolls.
    Rect scrolledIntoSight(platform::ui::Label& label) {
        auto panel = inWindow(*screen->locationDeniedView());
        // The label is measured again after each notch, since the wheel moves it while the panel
        // stays put. A label that cannot fit, or a panel that does not scroll, ends the loop after
        // 20 notches, and the caller judges the place reached.
        for (int notch = 0; notch < 20; ++notch) {
            auto r = inWindow(label);
            int down = r.maxY() > panel.maxY() ? 1 : (r.minY() < panel.minY() ? -1 : 0);
            if (down == 0) {
                break;
            }
            EXPECT_TRUE(kit.input().wheel({panel.midX(), panel.midY()}, down));
            kit.settle();
        }
        return inWindow(label);
    }

    platform::hosttest::KitWindow kit{{1024, 768}};
    std::shared_ptr<platform::location::TestLocationProvider> provider =
        std::make_shared<platform::location::TestLocationProvider>();
    NRVCashierWebService webService;
    std::shared_ptr<ZUDLocationManager> location = ZUDLocationManager::create(webService);
    std::shared_ptr<KLVSDKWelcomeViewController> screen =
        std::make_shared<KLVSDKWelcomeViewController>();
    std::shared_ptr<ZUDWelcomeNavigationController> sheet =
        std::make_shared<ZUDWelcomeNavigationController>(screen);
};

TEST_F(LocationPanelWindowTest, TheTitleAndTextStayWholeInsideTheSheetAtEverySize) {
    const platform::ui::Size sizes[] = {{1024, 768}, {480, 400}, {320, 400}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        ASSERT_TRUE(kit.input().resize(int(size.width), int(size.height)));
        // The resize is asked of the host window, so the test waits until the kit's window reports
        // the new size before measuring.
        ASSERT_TRUE(kit.runUntil([&] { return kit.window().bounds().size == size; }));
        kit.advance(std::chrono::milliseconds(100));
        auto* panel = screen->locationDeniedView();
        ASSERT_TRUE(panel->superview());
        Rect shown = inWindow(sheet->view());
        EXPECT_TRUE(within(inWindow(*panel), shown)) << "the panel lies in the sheet";
        // The arguments are swapped on purpose: the login must lie within the panel, which means
        // that no part of it shows around the edges.
        EXPECT_TRUE(within(inWindow(screen->view()), inWindow(*panel)))
            << "the panel covers the whole login, its e-mail field too";
        for (auto* label : {&panel->titleLabel(), &panel->textLabel()}) {
            SCOPED_TRACE(label->text());
            // The height the text needs at the label's present width; a lower label would cut
            // lines off.
            double needed = label->sizeThatFits({label->bounds().width(), 0}).height;
            EXPECT_GE(label->bounds().height(), needed) << "room for every line";
            EXPECT_TRUE(within(scrolledIntoSight(*label), shown));
        }
    }
}

} // namespace
} // namespace payment
