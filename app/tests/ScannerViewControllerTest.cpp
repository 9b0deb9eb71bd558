/*
 * Checks barcode scanning from the page's request to the iosBarcode call that brings the code
 * back. The camera is replaced by a provider of still pictures and the sound player by a counter,
 * both installed process-wide and removed after each test. Three tests go through the till page's
 * message, while one calls the scanner controller directly to check its handling of repeats.
 */
#include "app/ScannerViewController.h"
#include "app/tests/PrintRoad.h"
#include "platform/camera/StillImageSource.h"
#include "platform/camera/SystemSoundPlayer.h"
#include "platform/camera/VideoDevices.h"
#include "platform/camera/tests/BarcodeImages.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/NavigationController.h"

#include <ZXing/BarcodeFormat.h>

#include <atomic>

namespace {

class SoundRecorder final : public platform::SystemSoundPlayer {
public:
    void playSystemSound(platform::SystemSound) override { ++played; }
    // Atomic, so the count stays correct even if a sound is played from a thread other than the
    // test's.
    std::atomic<int> played{0};
};

class Scanner : public printtest::PrintRoad {
protected:
    void SetUp() override {
        PrintRoad::SetUp();
        platform::setSystemSoundPlayer(sounds);
    }
    void TearDown() override {
        // Both replacements are global, so they are taken out here; otherwise the next test would
        // inherit this one's camera and sound counter.
        platform::setDefaultVideoDeviceProvider({});
        platform::setSystemSoundPlayer(nullptr);
        PrintRoad::TearDown();
    }
    // The camera sees `frame`.
    void cameraSees(platform::VideoFrame frame) {
        // The provider holds its own copy of the frame and makes a new source at each call, so it
        // does not depend on the caller's variable.
        platform::setDefaultVideoDeviceProvider(
            [frame]() -> platform::Result<std::shared_ptr<platform::FrameSource>> {
                return std::shared_ptr<platform::FrameSource>(
                    std::make_shared<platform::StillImageSource>(frame));
            });
    }
    std::vector<std::string> pageCalls() {
        std::vector<std::string> calls;
        for (const auto& script : platform::FakeWebView::latest()->evaluatedScripts()) {
            // Keeps only scripts that start with the callback's name, since the app may evaluate
            // others in the page.
            if (script.rfind("iosBarcode(", 0) == 0) {
                calls.push_back(script);
            }
        }
        return calls;
    }
    std::shared_ptr<SoundRecorder> sounds = std::make_shared<SoundRecorder>();
};

TEST_F(Scanner, AReadCodeReachesThePageOnce) {
    cameraSees(platform::testing::barcodeFrame(ZXing::BarcodeFormat::EAN13, "4006381333931"));
    post("barcoderead", "scan");
    ASSERT_TRUE(host.runUntil([&] { return !pageCalls().empty(); }));
    // Another 1.5 seconds of host time pass, five steps of 300 ms, with the same code still before
    // the camera. A second report would show up in the exact comparison below.
    for (int i = 0; i < 5; ++i) {
        host.advance(std::chrono::milliseconds(300));
    }
    EXPECT_EQ(pageCalls(), std::vector<std::string>{"iosBarcode('4006381333931');"});
    EXPECT_GE(sounds->played, 1) << "a sound after the read";
    EXPECT_FALSE(till->presentedViewController()) << "the scanner closed itself";
}

TEST_F(Scanner, ASecondScanWhileTheScannerIsUpIsRefusedForTheCashier) {
    // A blank picture never yields a code, so the scanner stays open for the second request to run
    // into.
    cameraSees(platform::testing::blankFrame());
    post("barcoderead", "scan");
    host.advance(std::chrono::milliseconds(500));
    auto scanner = till->navigationController()->presentedViewController();
    ASSERT_TRUE(std::dynamic_pointer_cast<ScannerViewController>(scanner));

    post("barcoderead", "scan");
    auto alert = visibleAlert();
    ASSERT_TRUE(alert) << "the cashier learns that the second scan did not start";
    EXPECT_EQ(alert->first, "Request refused");
    EXPECT_EQ(alert->second, "No new barcode scan was started. Another screen is open over the "
                             "till page: finish or close it first.");
    EXPECT_TRUE(log.contains("the page's \"barcoderead\" request is refused: a screen is open "
                             "over the page already"));
    // Comparing the pointers shows that it is the same scanner, not a new one put in its place.
    EXPECT_EQ(till->navigationController()->presentedViewController(), scanner)
        << "the open scanner stays";
}

TEST_F(Scanner, TheSameCodeTwiceIsReportedOnce) {
    auto scanner = ScannerViewController::make();
    struct Listener : BarCodeInterface {
        std::vector<std::string> codes;
        void doneBarcodeWithSender(const std::string& code) override { codes.push_back(code); }
    };
    auto listener = std::make_shared<Listener>();
    scanner->setDelegate(listener);
    scanner->foundWithCode("96385074");
    // The second call stands for the next frame showing the same code; the listener must still
    // hold one entry.
    scanner->foundWithCode("96385074");
    EXPECT_EQ(listener->codes, std::vector<std::string>{"96385074"});
    EXPECT_TRUE(scanner->hasRead());
}

TEST_F(Scanner, WithoutACameraItSaysSoAndReportsNothing) {
    // The provider itself fails here, which differs from a camera that sees nothing.
    platform::setDefaultVideoDeviceProvider(
        []() -> platform::Result<std::shared_ptr<platform::FrameSource>> {
            return platform::Error("camera", 1, "no camera");
        });
    post("barcoderead", "scan");
    auto alert = visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->first, "Scanning not supported");
    EXPECT_EQ(alert->second, "Your device does not support scanning a code from an item. Please "
                             "use a device with a camera.");
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    // Time runs on after OK, so that a late report or a screen that fails to close would be
    // noticed.
    for (int i = 0; i < 5; ++i) {
        host.advance(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(pageCalls().empty());
    EXPECT_FALSE(till->presentedViewController()) << "the merchant is not left on the screen";
}

} // namespace
