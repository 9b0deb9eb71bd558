// Without a GNOME session manager the screen is kept on through the desktop portal (a mock on a
// private session bus), which holds the inhibition until its request is closed.
#include "platform/host/GtkIdleInhibitor.h"
#include "platform/host/testing/GtkLoop.h"
#include "platform/host/testing/InhibitingDesktop.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using hosttest::InhibitingDesktop;
using hosttest::runUntil;

class PortalDesktop final : public ::testing::Environment {
public:
    void SetUp() override {
        desktop = std::make_unique<InhibitingDesktop>(InhibitingDesktop::Service::Portal,
                                                      "com.kelvo.till.PortalIdleInhibitorTest");
        ASSERT_EQ(desktop->failure(), "");
    }
    void TearDown() override { desktop.reset(); }
    std::unique_ptr<InhibitingDesktop> desktop;
};
auto* const portal =
    static_cast<PortalDesktop*>(::testing::AddGlobalTestEnvironment(new PortalDesktop));

TEST(PortalIdleInhibitor, ThePortalHoldsTheScreenUntilTheRequestIsClosed) {
    GtkIdleInhibitor inhibitor(portal->desktop->application(), nullptr,
                               "A card reader is being set up");
    inhibitor.setInhibited(true);
    ASSERT_TRUE(runUntil([&] { return inhibitor.granted(); }));
    EXPECT_TRUE(portal->desktop->holdsIdle());
    inhibitor.setInhibited(false);
    EXPECT_FALSE(portal->desktop->holdsIdle());
}

} // namespace
} // namespace platform
