/*
 * Checks what the Bluetooth and Adyen walkthrough providers put on screen, mostly as tables:
 * state, repeat count and device go in, and text, icon, button actions and the Cancel and cable
 * buttons come out. The device list, the radio's compatibility and the support phone number are
 * fixed by the test, so a row depends on nothing outside it. Further tables cover timings, button
 * titles, carousel pictures and the choice between small and large pictures. Pictures depend on
 * the key window, so a headless host has to exist while they are looked up.
 */
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceMock.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProviderAdyen.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughProviderAdyen.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughProviderBTLE.h"
#include "platform/ui/HeadlessHost.h"

#include <gtest/gtest.h>

namespace payment::test {
namespace {

// Expected texts go through the same lookup as the real ones, so a row fails on a wrong key and
// not on a reworded translation.
std::string text(const std::string& key) {
    return KLVSharedLocalizedString(key);
}

// A found device of a fixed kind.
std::shared_ptr<KLVMockDevice> deviceOfType(unsigned type, const std::string& id = "###123") {
    auto device = std::make_shared<KLVMockDevice>("reader");
    device->setType(type);
    device->setPrintedDeviceIdentifier(id);
    return device;
}

// A device provider whose found list and radio the test sets.
class FixedDevices final : public KLVWalkthroughDeviceProviderProtocol {
public:
    // Returns the field at each call, so a test can change the radio between two checks on the
    // same provider.
    unsigned compatibility() const override { return compatibilityValue; }
    void setup() override {}
    void teardownAndDisconnect(bool) override {}
    bool isAvailable() const override { return true; }
    bool supportsDiscovery() const override { return true; }
    void startDiscovery() override {}
    void stopDiscovery() override {}
    bool isDiscovering() const override { return false; }
    KLVWalkthroughDevices discoveredDevices() const override { return devices; }
    void connectToDevice(const KLVWalkthroughDeviceProviderDevice::Ptr&) override {}
    void saveConnectedDeviceAsDefault() override {}
    KLVWalkthroughDevices devices;
    // In state 5, 0 leads to the advice to check the Bluetooth connection and 1 to the message
    // that the phone is unsuitable.
    unsigned compatibilityValue = 0;
};

// Filled by position, so the order of the fields is part of each row. A device type of 0 stands
// for no device; the actions are numbers such as 1 Connect, 2 Call support, 3 Search again or
// Retry and 5 Done.
struct Expected {
    unsigned state;
    long repeat;
    unsigned deviceType;
    std::string message;
    std::string icon;
    std::vector<unsigned> actions;
    bool cancel;
    bool cable;
};

void expectConfiguration(const KLVWalkthroughProviderProtocol& provider, const Expected& e) {
    // No device is passed for type 0, as in the states that have no reader picked yet.
    const auto device = e.deviceType ? deviceOfType(e.deviceType) : nullptr;
    const auto c = provider.configurationForState(e.state, e.repeat, device);
    // Names the row in each failure message, since all rows run through these same checks.
    const std::string where = "state " + std::to_string(e.state) + " repeat " +
                              std::to_string(e.repeat) + " type " + std::to_string(e.deviceType);
    EXPECT_EQ(c->userMessage, e.message) << where;
    EXPECT_EQ(c->iconName, e.icon) << where;
    EXPECT_EQ(c->buttonActions, e.actions) << where;
    EXPECT_EQ(c->showsCancelButton, e.cancel) << where;
    EXPECT_EQ(c->showsCableButton, e.cable) << where;
    // Comparing the pictures alone would also pass if both lookups found nothing, so the picture
    // itself must exist too. States without an icon skip both checks.
    if (!e.icon.empty()) {
        EXPECT_EQ(c->icon, walkthroughImageWithShortName(e.icon)) << where;
        EXPECT_TRUE(c->icon) << where << ": no picture " << e.icon;
    }
}

class ProviderConfiguration : public ::testing::Test {
protected:
    // The source is shared by all configurations and not tied to one provider, so it is set before
    // each test and removed in TearDown, where later tests cannot pick it up.
    void SetUp() override {
        KLVWalkthroughStateConfiguration::setAccountDetailsSource([] {
            // The messages below show the formatted number, "030 1234 567"; the unformatted one
            // does not appear in them.
            return KLVJSAccountDetails::initWithJson(
                nlohmann::json{{"support_phone",
                                {{"formatted", "030 1234 567"}, {"unformatted", "+49301234567"}}}});
        });
    }
    void TearDown() override { KLVWalkthroughStateConfiguration::setAccountDetailsSource(nullptr); }

    // Gives the tests a small phone window, which selects the small pictures.
    platform::ui::HeadlessHost host{platform::ui::DeviceProfile::phone568()};
    std::shared_ptr<FixedDevices> devices = std::make_shared<FixedDevices>();
};

TEST_F(ProviderConfiguration, BluetoothTableByStateRepeatCountAndDevice) {
    unsigned long mask = 1;
    // The mask is captured by reference, so the assignment near the end of this test reaches a
    // provider that already exists.
    KLVWalkthroughProviderBTLE provider(devices, [&mask] { return mask; });
    const std::string failed =
        "No reader could be connected. Try again, or call us on 030 1234 567.";
    const std::string connecting = text("TerminalSetupTitleConnectionAttempt");
    // A single reader is found here, which gives state 2 the plain selection text; the check with
    // two readers comes after the table.
    devices->devices = {deviceOfType(3)};
    // While searching, the repeat count changes the hint: 0 searching, 1 charge the batteries, 2
    // check the power. While connecting, the device decides: type 1 adds the request to confirm
    // the pairing and gets its own icon, type 3 does not. State 4 is the only row without Cancel,
    // and states 6, 7 and 8 look alike. State 9 has no entry and comes out like state 0.
    for (const Expected& e : {
             Expected{0, 0, 0, "", "", {}, true, false},
             Expected{9, 0, 0, "", "", {}, true, false},
             Expected{1, 0, 0, text("kelvo_pp_setup_searching"), "bluetooth_icon", {}, true, false},
             Expected{1,
                      1,
                      0,
                      text("kelvo_pp_setup_charge_batteries"),
                      "bluetooth_icon",
                      {},
                      true,
                      false},
             Expected{
                 1, 2, 0, text("TerminalSetupTitleCheckPower"), "bluetooth_icon", {}, true, false},
             Expected{2,
                      0,
                      0,
                      text("kelvo_pp_setup_select_bt_device"),
                      "scan_result_circle",
                      {3, 1},
                      true,
                      false},
             Expected{3, 0, 3, connecting, "pleasewait", {}, true, false},
             Expected{3,
                      0,
                      1,
                      connecting +
                          "\n\nPlease confirm the pairing on your reader and on your phone.",
                      "air_scan_bonding_confirm",
                      {},
                      true,
                      false},
             Expected{4, 0, 0, text("kelvo_pp_setup_connected"), "connected", {5}, false, false},
             Expected{5,
                      0,
                      0,
                      text("TerminalSetupTextBTCheckConnection"),
                      "bluetooth_off",
                      {},
                      true,
                      false},
             Expected{6, 0, 0, failed, "support", {2, 3}, true, true},
             Expected{7, 0, 0, failed, "support", {2, 3}, true, true},
             Expected{8, 0, 0, failed, "support", {2, 3}, true, true},
         }) {
        expectConfiguration(provider, e);
    }
    // The number of readers in the device provider's list picks the text, not the device argument,
    // which is null in this check too.
    devices->devices = {deviceOfType(3), deviceOfType(1)};
    expectConfiguration(provider, {2,
                                   0,
                                   0,
                                   "Several readers were found. Swipe to your reader and tap it "
                                   "to connect.",
                                   "scan_result_circle",
                                   {3, 1},
                                   true,
                                   false});
    // State 5 covers both a radio that is off and a phone without a suitable one; the
    // compatibility value alone tells them apart.
    devices->compatibilityValue = 1;
    expectConfiguration(provider, {5,
                                   0,
                                   0,
                                   "This phone has no Bluetooth LE radio, which the reader needs.",
                                   "bluetooth_off",
                                   {},
                                   true,
                                   false});
    // Only merchants who may use the DEZ+ reader can fall back to the cable.
    mask = 8;
    // Reader mask 8 lacks bit 1, so the cable button goes, while text, icon and actions stay as
    // they were with mask 1.
    expectConfiguration(provider, {7, 0, 0, failed, "support", {2, 3}, true, false});
}

TEST_F(ProviderConfiguration, AdyenTableByStateRepeatCountAndDevice) {
    KLVWalkthroughProviderAdyen provider(devices);
    const std::string failed =
        "No reader could be connected. Try again, or call us on 030 1234 567.";
    // The two scan hints alternate: repeat 0 shows the first, 1 the second, 2 the first again.
    // State 3 puts the device's printed identifier, "###123" by default, into its text. State 6
    // has its own text and offers only a retry, while 7 and 8 add the support call. No row has a
    // cable button.
    for (const Expected& e : {
             Expected{0, 0, 0, "", "", {}, true, false},
             Expected{
                 1, 0, 0, text("kelvo_miura_setup_scan_hint_1"), "bluetooth_icon", {}, true, false},
             Expected{
                 1, 1, 0, text("kelvo_miura_setup_scan_hint_2"), "bluetooth_icon", {}, true, false},
             Expected{
                 1, 2, 0, text("kelvo_miura_setup_scan_hint_1"), "bluetooth_icon", {}, true, false},
             Expected{2,
                      0,
                      0,
                      text("kelvo_pp_setup_select_bt_device"),
                      "scan_result_circle",
                      {3, 1},
                      true,
                      false},
             Expected{3, 0, 4, "Setting up terminal ###123…", "pleasewait", {}, true, false},
             Expected{4, 0, 0, text("kelvo_miura_setup_connected"), "connected", {5}, false, false},
             Expected{
                 6, 0, 0, text("kelvo_miura_setup_no_reader_found"), "poweron", {3}, true, false},
             Expected{7, 0, 0, failed, "support", {2, 3}, true, false},
             Expected{8, 0, 0, failed, "support", {2, 3}, true, false},
         }) {
        expectConfiguration(provider, e);
    }
    // State 5 is checked apart from the table, because its result depends on the compatibility
    // value, which the table leaves at 0.
    devices->compatibilityValue = 1;
    expectConfiguration(
        provider,
        {5, 0, 0, text("kelvo_miura_unsupported_ios_version"), "failed", {}, true, false});
    devices->compatibilityValue = 0;
    expectConfiguration(
        provider,
        {5, 0, 0, text("TerminalSetupTextBTCheckConnection"), "bluetooth_off", {}, true, false});
    // A value with no entry of its own gives an empty text and no icon, but Cancel remains, so the
    // merchant can still leave.
    devices->compatibilityValue = 7;
    expectConfiguration(provider, {5, 0, 0, "", "", {}, true, false});
}

TEST_F(ProviderConfiguration, TimingsLimitsAndSpacing) {
    KLVWalkthroughProviderBTLE bluetooth(devices, [] { return 1ul; });
    KLVWalkthroughProviderAdyen adyen(devices);
    // The two providers differ in pace and patience: 4.0 and 3 scans for Bluetooth, 3.0 and 2 for
    // Adyen, with the same limit of 2 errors.
    EXPECT_EQ(bluetooth.scanInterval(), 4.0);
    EXPECT_EQ(bluetooth.maxScanCount(), 3u);
    EXPECT_EQ(bluetooth.maxErrorCount(), 2u);
    EXPECT_EQ(bluetooth.carouselItemSpacingInset(), 0.0);
    EXPECT_EQ(adyen.scanInterval(), 3.0);
    EXPECT_EQ(adyen.maxScanCount(), 2u);
    EXPECT_EQ(adyen.maxErrorCount(), 2u);
    EXPECT_EQ(adyen.carouselItemSpacingInset(), 30.0);
    // Built without arguments, the provider brings its own device provider. The fixture's one
    // reports itself available, so false shows that a different one is in use.
    EXPECT_EQ(KLVWalkthroughProviderAdyen().deviceProvider()->isAvailable(), false);
}

TEST_F(ProviderConfiguration, ButtonTitlesByActionAndState) {
    struct Case {
        unsigned action;
        unsigned state;
        // No value means that the action has no title at all, which is not the same as an empty
        // title.
        std::optional<std::string> title;
    };
    // Action 3 is the one whose title follows the state: "Search again" while readers are listed
    // in state 2, "Retry" after the failures in 6 and 8. Action numbers 0 and 6 lie outside the
    // known range and have no title.
    for (const Case& c :
         {Case{1, 2, "Connect"}, Case{2, 6, "Call support"}, Case{3, 2, "Search again"},
          Case{3, 6, "Retry"}, Case{3, 8, "Retry"}, Case{4, 7, "Retry"}, Case{5, 4, "Done"},
          Case{0, 2, std::nullopt}, Case{6, 2, std::nullopt}}) {
        EXPECT_EQ(
            KLVWalkthroughStateConfiguration::defaultLocalizedTitleForAction(c.action, c.state),
            c.title)
            << c.action << " in " << c.state;
    }
}

TEST_F(ProviderConfiguration, CarouselPicturesByTypeAndSide) {
    KLVWalkthroughProviderBTLE bluetooth(devices, [] { return 1ul; });
    KLVWalkthroughProviderAdyen adyen(devices);
    struct Case {
        // A plain pointer lets one table cover both providers; they are locals of the test and
        // outlive the rows.
        const KLVWalkthroughProviderProtocol* provider;
        unsigned type;
        unsigned appearance;
        std::string name;
    };
    // Appearance 1 is the front and 2 the back. Types 1 and 3 share a front picture but not a
    // back: type 3 has its own, while 1 and 2 share theirs. Each provider knows only its own
    // readers, so type 4 has no name with Bluetooth and type 3 none with Adyen. An appearance of 3
    // has no name either.
    for (const Case& c : {
             Case{&bluetooth, 1, 1, "air_scan_result_front"},
             Case{&bluetooth, 3, 1, "air_scan_result_front"},
             Case{&bluetooth, 2, 1, "air_lite_scan_result_front"},
             Case{&bluetooth, 1, 2, "scan_result_back"},
             Case{&bluetooth, 2, 2, "scan_result_back"},
             Case{&bluetooth, 3, 2, "scan_result_back_dez+"},
             Case{&bluetooth, 4, 1, ""},
             Case{&bluetooth, 3, 3, ""},
             Case{&adyen, 4, 1, "m10_scan_result_front"},
             Case{&adyen, 4, 2, "m10_scan_result_back"},
             Case{&adyen, 3, 1, ""},
         }) {
        const auto device = deviceOfType(c.type);
        EXPECT_EQ(c.provider->imageNameForDevice(device, c.appearance), c.name)
            << c.type << "/" << c.appearance;
        // Name and picture have to agree: an empty name gives a null picture, and each name listed
        // above must lead to a real one.
        EXPECT_EQ(c.provider->imageForDevice(device, c.appearance) != nullptr, !c.name.empty())
            << c.name;
    }
}

// The large pictures and the large icon box go with key windows wider than 320 points.
TEST(WalkthroughWindowSize, PicturesAndIconWidthFollowTheKeyWindow) {
    struct Case {
        platform::ui::DeviceProfile profile;
        bool large;
        double iconWidth;
    };
    // The 321-point window sits just above the limit, so a comparison that is off by even one
    // point would fail in this row.
    for (const Case& c : {Case{platform::ui::DeviceProfile::phone568(), false, 220},
                          Case{platform::ui::DeviceProfile::window({321, 600}), true, 260},
                          Case{platform::ui::DeviceProfile::tablet(), true, 260}}) {
        // Created anew for each row and before the provider, because the window size is read from
        // the current host; the old host is gone before the next row starts.
        platform::ui::HeadlessHost host(c.profile);
        EXPECT_EQ(KLVWalkthroughStateConfiguration::isLargeWindow(), c.large);
        KLVWalkthroughProviderAdyen provider(std::make_shared<KLVWalkthroughDeviceProviderAdyen>());
        EXPECT_EQ(provider.iconWidth(), c.iconWidth);
        // The short name expands to "walkthrough_support", with "_large" added for large windows,
        // so the same call returns a different picture on each side of the limit.
        EXPECT_EQ(
            walkthroughImageWithShortName("support"),
            kelvoSharedImageNamed(c.large ? "walkthrough_support_large" : "walkthrough_support"));
    }
}

} // namespace
} // namespace payment::test
