/*
 * Drives the firmware screen through whole updates by clicking its buttons, with downloads from
 * the back-end double and a scripted reader. The usual path is open(), startFirstFile(),
 * finishTransfer() and then an answered detection, because the screen looks for the reader after
 * each file before it goes on. Downloads and log calls need the queue to run and are awaited,
 * whereas reader answers take effect at once and are checked directly. The tests branch off this
 * path with cancels, errors, lost readers and a closed screen.
 */
#include "payment/reader-setup/firmware/KLVPinPlusFirmwareUpdateVC.h"
#include "payment/reader-setup/firmware/tests/support/FirmwareRules.h"
#include "payment/reader-setup/firmware/tests/window/FirmwareWindowFixture.h"

#include "payment/checkout/ZUDReaderManagerTypes.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

#include <chrono>

namespace payment::test {
namespace {

using backenddouble::BackendDouble;
using namespace std::chrono_literals;

// Stores how the screen reported its end, as pairs of success and the wish to present the setup.
// It does not close the screen, so a test can count the reports and compare them in order.
struct RecordedEnds : KLVPinPlusFirmwareUpdateVCDelegate {
    std::vector<std::pair<bool, bool>> ends;
    void firmwareUpdateVCDidFinishWithSucces(KLVPinPlusFirmwareUpdateVC&, bool success,
                                             bool presentSetup) override {
        ends.emplace_back(success, presentSetup);
    }
};

class FirmwareUpdateWindowTest : public FirmwareWindowFixture {
protected:
    // The missing file is dropped only from the served files. The firmware answer still names it,
    // so the screen tries to fetch it and fails.
    static nlohmann::json standardRules(const std::string& missingFile = "") {
        return nlohmann::json::array(
            {twoFileFirmwareRule(missingFile), BackendDouble::resultRule("log", "ok")});
    }

    // Opens the screen in the presented container with the answer the container offered.
    void open(const nlohmann::json& rules = standardRules(), bool withInfo = true) {
        backend().setRules(rules);
        std::shared_ptr<KLVFirmwareUpdateInfo> info;
        // Without an offered answer there is nothing to wait for, so the wait below ends at once
        // and the screen opens with a null info.
        bool answered = !withInfo;
        if (withInfo) {
            KLVFirmwareUpdateManager::sharedInstance().getFirmwareUpdateForReader(
                reader->reader, KLVFirmwareUpdatePolicyAlwaysQuery, [&](auto i, auto) {
                    info = i;
                    answered = true;
                });
        }
        ASSERT_TRUE(kit.runUntil([&] { return answered; }));
        screen = KLVPinPlusFirmwareUpdateVC::viewControllerWithDefaultNib();
        screen->setFirmwareUpdateInfo(info);
        screen->setSetupDelegate(ends);
        container = std::make_shared<KLVNavigationControllerWithDefaultRotation>(screen);
        presenter->present(container, false);
        kit.advance(500ms);
    }

    bool waitForState(KLVFirmwareUpdateState state) {
        return kit.runUntil([&] { return screen->updateState() == state; });
    }

    // Starts the update and waits until file 1 is with the reader.
    void startFirstFile() {
        ASSERT_TRUE(kit.click(screen->buttonStart()));
        EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateDownloadingFirmware);
        // The reader gets its first file only after all files are downloaded. Exactly one transfer
        // must then be waiting, since the second file has to wait for the restart.
        ASSERT_TRUE(waitForState(KLVFirmwareUpdateStateUpdating));
        ASSERT_EQ(reader->transfers.size(), 1u);
    }

    void finishTransfer(size_t index, std::optional<platform::Error> error = std::nullopt) {
        // The entry stays in the list after its completion, so an index keeps meaning the same
        // transfer throughout a test. Without an error the file counts as sent.
        reader->transfers.at(index).completion(nullptr, error);
    }

    void confirmCancel() {
        ASSERT_TRUE(kit.click(screen->buttonCancel()));
        // The click only brings up a question; the cancel takes effect with Yes. The pauses let
        // the alert appear and disappear.
        kit.advance(300ms);
        ASSERT_TRUE(clickAlertButton("Yes"));
        kit.advance(300ms);
    }

    std::vector<std::string> identifiersLogged() {
        std::vector<std::string> found;
        for (const auto& call : callsOf(backend(), "log")) {
            // A log call without an identifier is kept as an empty string, so it still counts in
            // the tests that compare the number of calls.
            found.push_back(call["params"].value("identifier", ""));
        }
        return found;
    }

    std::vector<std::string> filesFetched() {
        std::vector<std::string> paths;
        for (const auto& request : backend().requests()) {
            // JSON-RPC calls reach the double as well; only the GET requests are file downloads.
            if (request.value("method", "") == "GET") {
                paths.push_back(request.value("path", ""));
            }
        }
        return paths;
    }

    std::shared_ptr<RecordedEnds> ends = std::make_shared<RecordedEnds>();
    // Apart from the presentation, the screen is held here and by the container. The test of a
    // closed screen has to release both.
    std::shared_ptr<KLVPinPlusFirmwareUpdateVC> screen;
    std::shared_ptr<KLVNavigationControllerWithDefaultRotation> container;
};

TEST_F(FirmwareUpdateWindowTest, TwoFilesAreSentWithAReaderRestartAfterEach) {
    open();
    EXPECT_EQ(screen->labelTitle().text(), "A firmware update is available");
    EXPECT_NE(screen->textView().text().find("(1.2.4.0, 1.2.5.0)"), std::string::npos);
    startFirstFile();
    EXPECT_EQ(reader->transfers[0].firmware.size(), 300000u);
    EXPECT_EQ(reader->transfers[0].firmware[0], 1);
    EXPECT_EQ(reader->transfers[0].signature.size(), 256u);

    finishTransfer(0);
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateWaitingForReboot);
    // The reader answers on the third attempt, 4 s apart: no state 6 in between.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_EQ(reader->detections.size(), 1u);
        reader->answerDetection(false);
        // A failed attempt is not repeated at once; the next detection turns up only after the
        // pause.
        EXPECT_TRUE(reader->detections.empty());
        kit.advance(4s);
        EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateWaitingForReboot);
    }
    reader->answerDetection(true);
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateUpdating);
    ASSERT_EQ(reader->transfers.size(), 2u);
    EXPECT_EQ(reader->transfers[1].firmware.size(), 100000u);
    EXPECT_NE(screen->textView().text().find("(1.2.5.0, 2/2)"), std::string::npos);

    bool stop = false;
    // Progress is weighted by firmware size: the finished 300000 bytes plus half of 100000 are
    // 350000 of 400000, which is 0.875. The label rounds 87.5 up to 88 %.
    reader->transfers[1].update(0.5f, 0, stop);
    EXPECT_FALSE(stop);
    EXPECT_DOUBLE_EQ(screen->progressView().progress(), 0.875);
    EXPECT_EQ(screen->labelProgressPercent().text(), "88 %");
    EXPECT_FALSE(screen->labelProgressETA().isHidden());
    EXPECT_FALSE(screen->progressActivityIndicator().isAnimating());

    finishTransfer(1);
    // The last file needs its restart too: success comes only once the reader has been found
    // again.
    reader->answerDetection(true);
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateSuccess);
    EXPECT_EQ(screen->labelTitle().text(), "Update complete");
    // The success is logged once per file, hence two equal entries.
    ASSERT_TRUE(kit.runUntil([&] { return identifiersLogged().size() == 2; }));
    EXPECT_EQ(identifiersLogged(),
              std::vector<std::string>(2, "quality_indicator#pinplus#firmware_update#success"));

    ASSERT_TRUE(kit.click(screen->buttonStart()));
    EXPECT_EQ(ends->ends, (std::vector<std::pair<bool, bool>>{{true, false}}));
}

TEST_F(FirmwareUpdateWindowTest,
       AReaderNotBackWithinAMinuteLeavesStateSixAndConnectResendsTheFile) {
    open();
    startFirstFile();
    finishTransfer(0);
    int attempts = 0;
    // The limit of 30 only keeps the test from looping forever if the screen never gives up.
    while (screen->updateState() == KLVFirmwareUpdateStateWaitingForReboot && attempts < 30) {
        ASSERT_EQ(reader->detections.size(), 1u);
        reader->answerDetection(false);
        ++attempts;
        kit.advance(4s);
    }
    // The first attempt comes at 0 s and the others every 4 s, so the sixteenth falls at 15 * 4 =
    // 60 s. Its failure uses up the minute.
    EXPECT_EQ(attempts, 16);
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateReaderNotConnected);
    EXPECT_EQ(screen->buttonStart().title(platform::ui::ControlState::Normal), "Connect");
    ASSERT_TRUE(kit.click(screen->buttonStart()));
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateUpdating);
    ASSERT_EQ(reader->transfers.size(), 2u);
    // The reader never came back to confirm the first file, so that file is sent again, without a
    // new download.
    EXPECT_EQ(reader->transfers[1].firmware, reader->transfers[0].firmware);
}

TEST_F(FirmwareUpdateWindowTest, CancelWhileDownloadingFailsAtOnceAndTheLateFilesStartNothing) {
    // Each file is held back for half a second, so the cancel is given while downloads are under
    // way.
    open(nlohmann::json::array({twoFileFirmwareRule("", 0.5)}));
    ASSERT_TRUE(kit.click(screen->buttonStart()));
    confirmCancel();
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateFailed);
    // First the background downloads run out, then the short advance lets whatever they hand to
    // the main queue arrive. Only after that does an unchanged state prove that late files are
    // ignored.
    EXPECT_TRUE(kit.runUntil([] { return platform::globalQueueOutstandingTasks() == 0; }));
    kit.advance(100ms);
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateFailed);
    EXPECT_TRUE(reader->transfers.empty());
}

TEST_F(FirmwareUpdateWindowTest, CancelDuringATransferStopsItAndLogsTheCancel) {
    open();
    startFirstFile();
    confirmCancel();
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateCanceling);
    EXPECT_TRUE(screen->buttonCancel().isHidden());
    bool stop = false;
    // The cancel reaches the reader through the stop flag of the next progress report. Until the
    // reader ends the transfer, the screen remains in canceling.
    reader->transfers[0].update(0.6f, 30, stop);
    EXPECT_TRUE(stop);
    // The transfer ends with an error, yet the screen shows cancelled and not failed, because the
    // user asked for the stop.
    finishTransfer(0, platform::Error("com.kelvo.KLVPinPlusReader", 163));
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateCanceled);
    ASSERT_TRUE(kit.runUntil([&] { return identifiersLogged().size() == 1; }));
    EXPECT_EQ(identifiersLogged()[0], "quality_indicator#pinplus#firmware_update#cancelled");
}

TEST_F(FirmwareUpdateWindowTest, CancelDuringTheRestartSendsNoFurtherFile) {
    open();
    startFirstFile();
    finishTransfer(0);
    confirmCancel();
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateCanceling);
    // The detection was already waiting when the cancel came. Its answer, even a good one, now
    // completes the cancel instead of sending the second file.
    reader->answerDetection(true);
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateCanceled);
    EXPECT_EQ(reader->transfers.size(), 1u);
    // Start goes on with the file not yet installed.
    ASSERT_TRUE(kit.click(screen->buttonStart()));
    ASSERT_EQ(reader->transfers.size(), 2u);
    EXPECT_EQ(reader->transfers[1].firmware.size(), 100000u);
}

TEST_F(FirmwareUpdateWindowTest, AFourthFailedReconnectionOpensTheWalkthrough) {
    // Set before opening, so that a click on start looks for the reader instead of downloading.
    reader->state = ZUDReaderManagerReaderStateUnplugged;
    open();
    for (int attempt = 1; attempt <= 4; ++attempt) {
        ASSERT_TRUE(kit.click(screen->buttonStart())) << attempt;
        EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateReconnecting);
        // The count rises with the click, before the attempt has an outcome.
        EXPECT_EQ(screen->pinDeviceConnectionRetryCount(), unsigned(attempt));
        reader->answerDetection(false);
        // The first three failures lead back to the not connected state after about a second. The
        // fourth reports an end without success and asks for the setup.
        if (attempt < 4) {
            EXPECT_TRUE(ends->ends.empty());
            kit.advance(1100ms);
            EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateReaderNotConnected);
        }
    }
    EXPECT_EQ(ends->ends, (std::vector<std::pair<bool, bool>>{{false, true}}));
}

TEST_F(FirmwareUpdateWindowTest, AFailedDownloadFailsAndStartFetchesOnlyWhatIsMissing) {
    open(standardRules("/fw/two.sig"));
    ASSERT_TRUE(kit.click(screen->buttonStart()));
    ASSERT_TRUE(waitForState(KLVFirmwareUpdateStateFailed));
    // Three of the four files were available, including the whole first pair, but nothing is sent
    // while one is missing.
    EXPECT_TRUE(reader->transfers.empty());
    EXPECT_EQ(screen->buttonStart().title(platform::ui::ControlState::Normal), "Try again");

    backend().setRules(standardRules());
    // Clears the record of the first round, so that the list below holds only what the second try
    // fetches. The three files already loaded are kept by the screen.
    backend().clearRequests();
    ASSERT_TRUE(kit.click(screen->buttonStart()));
    ASSERT_TRUE(waitForState(KLVFirmwareUpdateStateUpdating));
    EXPECT_EQ(filesFetched(), std::vector<std::string>{"/fw/two.sig"});
}

TEST_F(FirmwareUpdateWindowTest, ATransferErrorFailsAndStartSendsTheSameFileAgain) {
    open();
    startFirstFile();
    finishTransfer(0, platform::Error("com.kelvo.KLVPinPlusReader", 161));
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateFailed);
    ASSERT_TRUE(kit.click(screen->buttonStart()));
    ASSERT_EQ(reader->transfers.size(), 2u);
    // The failed file is not skipped: the retry begins with the same bytes, and they need no
    // second download.
    EXPECT_EQ(reader->transfers[1].firmware, reader->transfers[0].firmware);
    ASSERT_TRUE(kit.runUntil([&] { return identifiersLogged().size() == 1; }));
    EXPECT_EQ(identifiersLogged()[0], "quality_indicator#pinplus#firmware_update#failed");
}

TEST_F(FirmwareUpdateWindowTest, AnUnreadableFirmwareAnswerFails) {
    // With a Bluetooth reader that is not connected, the opened screen starts to reconnect by
    // itself. The retry count stays 0 because no click was involved.
    reader->connection = ZUDConnectionTypeBluetooth;
    reader->bluetoothConnected = false;
    // The screen opens without an answer, so it must query for itself once the reader is found,
    // and it then meets the body that is not JSON.
    open(nlohmann::json::array({{{"rpc", "get_firmware_update"}, {"body", "not json"}}}), false);
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateReconnecting);
    EXPECT_EQ(screen->pinDeviceConnectionRetryCount(), 0u);
    reader->answerDetection(true);
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateCheckingForUpdate);
    ASSERT_TRUE(waitForState(KLVFirmwareUpdateStateFailed));
}

TEST_F(FirmwareUpdateWindowTest, AReaderChangeDuringATransferKeepsTheRemainingFiles) {
    open();
    startFirstFile();
    // Reports the reader as going from plugged in to unplugged in the middle of a transfer, as a
    // restart could do. The screen must neither leave the updating state nor drop its two files,
    // or the second one could not follow.
    platform::Notification change{kZUDReaderManagerNotificationNameReaderChange, nullptr, {}};
    change.userInfo[kZUDReaderManagerNotificationKeyReaderStateFrom] =
        NSStringFromZUDReaderManagerReaderState(ZUDReaderManagerReaderStatePluggedIn);
    change.userInfo[kZUDReaderManagerNotificationKeyReaderStateTo] =
        NSStringFromZUDReaderManagerReaderState(ZUDReaderManagerReaderStateUnplugged);
    platform::NotificationCenter::defaultCenter().post(change);
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateUpdating);
    EXPECT_EQ(screen->firmwareDataArray().size(), 2u);
    finishTransfer(0);
    reader->answerDetection(true);
    EXPECT_EQ(screen->updateState(), KLVFirmwareUpdateStateUpdating);
    EXPECT_EQ(reader->transfers.size(), 2u);
}

TEST_F(FirmwareUpdateWindowTest, FilesArrivingAfterTheScreenClosedAreLeftAlone) {
    open(nlohmann::json::array({twoFileFirmwareRule("", 0.3)}));
    ASSERT_TRUE(kit.click(screen->buttonStart()));
    // A weak reference shows whether the screen is really destroyed. If a pending download held
    // the screen strongly, it would outlive the resets below.
    std::weak_ptr<KLVPinPlusFirmwareUpdateVC> gone = screen;
    presenter->dismiss(false);
    kit.advance(300ms);
    container.reset();
    screen.reset();
    EXPECT_TRUE(gone.expired());
    // The held back files arrive only after the screen is gone; their callbacks must cope with
    // that and send nothing to the reader.
    EXPECT_TRUE(kit.runUntil([] { return platform::globalQueueOutstandingTasks() == 0; }));
    kit.advance(100ms);
    EXPECT_TRUE(reader->transfers.empty());
}

} // namespace
} // namespace payment::test
