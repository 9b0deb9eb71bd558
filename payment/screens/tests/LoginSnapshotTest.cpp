/*
 * Checks the login screen's spacing and button font across screen sizes, then compares three of
 * its states with stored reference pictures. LoginOnDevice does the shared work: it sets the
 * device size, location backend and keychain, wires the screen to its services and shows it in the
 * navigation container. Those settings are process-wide, so the tests keep each instance in its
 * own scope and let one end before the next begins.
 */
#include "payment/checkout/ZUDLocationManager.h"
#include "payment/screens/KLVSDKWelcomeViewController.h"
#include "payment/screens/ZUDKeychainManager.h"
#include "payment/screens/ZUDWelcomeNavigationController.h"
#include "payment/webservice/NRVCashierWebService.h"

#include "platform/foundation/Device.h"
#include "platform/location/LocationManager.h"
#include "platform/location/TestLocationProvider.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/ReferenceImage.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::location::AuthorizationStatus;
using platform::ui::DeviceProfile;

// The login screen in its container on a device profile, without a keychain or a back end.
class LoginOnDevice {
public:
    explicit LoginOnDevice(const DeviceProfile& profile,
                           AuthorizationStatus status = AuthorizationStatus::AuthorizedWhenInUse)
        : host(profile) {
        // The size and the authorization status have to be in place before the screen becomes the
        // root controller, since it is laid out and shown for them.
        platform::Device::current().setScreenSize(profile.screenSize.width,
                                                  profile.screenSize.height);
        platform::location::LocationManager::setBackend(provider);
        provider->presetAuthorizationStatus(status);
        ZUDKeychainManager::setSharedKeychain(nullptr);
        screen->setWebService(&webService);
        screen->setLocationManager(location.get());
        host.setRootViewController(std::make_shared<ZUDWelcomeNavigationController>(screen));
        // Lets 600 ms of host time pass, so tests start from a settled screen and not from the
        // middle of an animation.
        host.advance(std::chrono::milliseconds(600));
    }
    // The keychain and the screen size outlive this object, so later tests would inherit the null
    // keychain and the small screen without this.
    ~LoginOnDevice() {
        ZUDKeychainManager::useSystemKeychain();
        platform::Device::current().setScreenSize(1024, 768);
    }

    platform::ui::HeadlessHost host;
    std::shared_ptr<platform::location::TestLocationProvider> provider =
        std::make_shared<platform::location::TestLocationProvider>();
    NRVCashierWebService webService;
    // Built from webService, which must therefore stay declared above it.
    std::shared_ptr<ZUDLocationManager> location = ZUDLocationManager::create(webService);
    std::shared_ptr<KLVSDKWelcomeViewController> screen =
        std::make_shared<KLVSDKWelcomeViewController>();
};

TEST(LoginSnapshotTest, SpacingFollowsTheScreenHeightAndNarrowScreensGetASmallerButtonFont) {
    double wideFont = 0;
    {
        // The normal font size is measured on a 375-point-wide screen, not written down, so the
        // table needs only differences. The inner scope ends this device before the loop sets up
        // others.
        LoginOnDevice wide(DeviceProfile::window({375, 667}));
        wideFont = wide.screen->buttonLogin().titleLabel().font().size();
    }
    struct Case {
        const char* name;
        DeviceProfile profile;
        int orientation;
        double spacing;
        double fontDelta;
    };
    for (const auto& c : {Case{"320x480", DeviceProfile::phone480(), 1, 10, -2},
                          Case{"320x568", DeviceProfile::phone568(), 1, 20, -2},
                          Case{"375x667", DeviceProfile::window({375, 667}), 1, 30, 0},
                          Case{"414x736", DeviceProfile::window({414, 736}), 1, 60, 0},
                          Case{"pad portrait", DeviceProfile::tablet(), 1, 70, 0},
                          Case{"pad landscape", DeviceProfile::tablet(), 3, 45, 0}}) {
        SCOPED_TRACE(c.name);
        LoginOnDevice device(c.profile);
        auto& screen = *device.screen;
        // The pad keeps the same profile in both of its cases, so the orientation passed here is
        // what moves the spacing from 70 to 45.
        screen.updateSpacingForOrientation(c.orientation);
        EXPECT_DOUBLE_EQ(screen.constraintElementsSpacing(), c.spacing);
        // The top spacing adds the bar's inset to the element spacing, so on the 320x480 phone it
        // is 10 plus that inset.
        EXPECT_DOUBLE_EQ(screen.constraintTopSpacing(), c.spacing + screen.navigationBarTopInset());
        EXPECT_DOUBLE_EQ(screen.buttonLogin().titleLabel().font().size(), wideFont + c.fontDelta);
    }
}

TEST(LoginSnapshotTest, IdleLoggingInAndLocationDeniedMatchTheirReferences) {
    // Fonts are pinned before any screen is built, because text drawn with other fonts would not
    // match the references.
    platform::ui::test::pinTestFonts();
    {
        LoginOnDevice idle(DeviceProfile::phone568());
        EXPECT_TRUE(platform::ui::test::matchesReference(
            idle.host.snapshotPNG(), "payment/screens/tests/references/login-idle-phone.png"));
    }
    {
        LoginOnDevice busy(DeviceProfile::phone568());
        busy.screen->textFieldEmail().setText("merchant@example.com");
        busy.screen->textFieldPassword().setText("secret");
        busy.screen->setIsLoggingIn(true);
        // Gives the change to the logging-in state time to finish before the picture is taken.
        busy.host.advance(std::chrono::milliseconds(600));
        EXPECT_TRUE(platform::ui::test::matchesReference(
            busy.host.snapshotPNG(),
            "payment/screens/tests/references/login-logging-in-phone.png"));
    }
    {
        // Denied is passed to the constructor so that the screen already finds it when it first
        // appears.
        LoginOnDevice denied(DeviceProfile::phone568(), AuthorizationStatus::Denied);
        EXPECT_TRUE(platform::ui::test::matchesReference(
            denied.host.snapshotPNG(),
            "payment/screens/tests/references/login-location-denied-phone.png"));
    }
}

} // namespace
} // namespace payment
