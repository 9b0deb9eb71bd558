// Once end to end: the walkthrough over the real reader manager, the DEZ+ facade and the
// Manchester modem, with the simulated DEZ+ reader on the other end of the audio loopback.
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVPinPlusSpeedNegotiation.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/model/ZUDReaderMask.h"
#include "payment/reader-setup/audio-walkthrough/KLVReaderManagerAudioWalkthroughAccess.h"
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughPinPlusAudioViewController.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/net/HttpsClient.h"
#include "tools/backend-double/BackendDouble.h"
#include "tools/dez-reader-audio/tests/AudioLinkFixture.h"

#include <string>
#include <vector>

namespace payment::test {
namespace {

// Counts the successful detections the walkthrough reports. A failed one adds nothing, so the
// count alone does not show that there was no failure, and the finish is ignored because this test
// never presses its way out.
class Heard : public KLVWalkthroughPinPlusAudioViewControllerDelegate {
public:
    void walkthroughControllerDidDetectWithSuccess(KLVWalkthroughPinPlusAudioViewController&,
                                                   bool success) override {
        detected += success ? 1 : 0;
    }
    void walkthroughControllerDidFinishWithSuccess(KLVWalkthroughPinPlusAudioViewController&, bool,
                                                   bool) override {}
    int detected = 0;
};

// Builds the production objects from the line upwards: the facade on the fixture's audio link, the
// reader manager on the facade, and the shared back-end double behind the web service. The members
// used but not declared here, such as link, modem and reader, come from the base fixture.
class AudioCableWalkthrough : public AudioLinkFixture {
protected:
    void SetUp() override {
        // The base comes first because the facade is created on its link.
        AudioLinkFixture::SetUp();
        facade = KLVPinPlusReader::create(link, statistics, &session);
        ZUDReaderManager::Environment environment;
        environment.pinPlusReader = facade.get();
        environment.defaults = &defaults;
        environment.notifications = &notifications;
        environment.audioSession = &session;
        manager = ZUDReaderManager::create(environment);
        manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
        // The starting line names the Manchester modem but does not set the flag for a finished
        // negotiation. A successful detection must therefore go through the negotiation before
        // screen 8, which the test counts.
        KLVPinPlusReaderConfiguration manchester;
        manchester.setTransportType(KLVTransportTypeAudioPPCom);
        manchester.setRecvFrequency(3150.0f);
        manchester.setSendDivider(8);
        manager->setReaderConfiguration(manchester);
        // The double is shared, so its rules are replaced by an empty list, and the log records
        // already there are counted so that the test can find its own first one.
        sharedBackendDouble().setRules(nlohmann::json::array());
        webService = cashierWebServiceOn(sharedBackendDouble());
        logsBefore = sharedBackendDouble().qualityLogs().size();
    }
    // The walkthrough and the manager wait on timers of their own (the wake tone's pauses)
    // while the link has no command: time may move whenever the line is silent.
    bool modemQuiet() override { return service->isIdle(); }

    void TearDown() override {
        // Requests still in flight are finished first, while the web service exists. The
        // walkthrough is then released before the manager because its access object was built on a
        // reference to that manager, and the base fixture goes down last.
        EXPECT_TRUE(drive([] { return platform::HttpsClient::transfersInFlight() == 0; }));
        walkthrough.reset();
        manager.reset();
        AudioLinkFixture::TearDown();
    }

    // The manager is given a plain pointer to this facade, so the facade has to outlive it. The
    // declaration order keeps that rule too, as members are destroyed in reverse.
    std::unique_ptr<KLVPinPlusReader> facade;
    platform::NotificationCenter notifications;
    std::shared_ptr<ZUDReaderManager> manager;
    std::unique_ptr<NRVCashierWebService> webService;
    size_t logsBefore = 0;
    std::shared_ptr<KLVWalkthroughPinPlusAudioViewController> walkthrough;
};

TEST_F(AudioCableWalkthrough, DetectsNegotiatesAndShowsTheNameOnTheReader) {
    // A weak pointer lets the test watch the negotiation's lifetime without prolonging it.
    std::weak_ptr<KLVPinPlusSpeedNegotiation> negotiation;
    int negotiations = 0;
    // The factory hands over the strong reference and keeps the weak one. Its counter shows
    // whether a negotiation was made more than once on the way to screen 8.
    auto access = std::make_shared<KLVReaderManagerAudioWalkthroughAccess>(
        *manager, notifications, [this, &negotiation, &negotiations] {
            ++negotiations;
            auto made = KLVPinPlusSpeedNegotiation::create(link, modem);
            negotiation = made;
            return made;
        });
    auto heard = std::make_shared<Heard>();
    walkthrough = KLVWalkthroughPinPlusAudioViewController::create(access);
    walkthrough->setWebService(webService.get());
    walkthrough->setDelegate(heard);
    // No window presents the walkthrough here, so the test makes the appearance calls itself, and
    // the matching call at the end closes the run.
    walkthrough->viewWillAppear(false);

    // drive() moves the link and the clock until the condition holds. If it gives up, the message
    // reports where the run stopped, since a stall could lie in the screens, the manager, the
    // modem or the reader.
    ASSERT_TRUE(drive([&] { return walkthrough->currentScreenType() == 8; }))
        << "stopped on screen " << walkthrough->currentScreenType() << " state "
        << manager->readerState() << " running " << walkthrough->didStartAudioRetry()
        << " commands " << reader.commands().size() << " mic " << manager->didAllowMicrophoneUsage()
        << " transport " << walkthrough->currentConnectionSettings().transportType();
    EXPECT_EQ(heard->detected, 1);
    EXPECT_EQ(negotiations, 1);
    // Expiry also proves that neither the walkthrough nor the access object still holds a strong
    // reference.
    EXPECT_TRUE(negotiation.expired()) << "the negotiation lived no longer than its answer";
    const auto configuration = manager->readerConfiguration();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->transportType(), KLVTransportTypeAudioPPCom);
    EXPECT_TRUE(configuration->hasFinishedSpeedNegotiation());
    // The text has to travel over the audio line to the reader, so reaching screen 8 does not mean
    // that it has arrived; the same goes for the log record on its way to the double.
    ASSERT_TRUE(drive([&] { return !reader.device().displayedLines.empty(); }));
    EXPECT_EQ(reader.device().displayedLines, std::vector<std::string>({"Kelvo"}));
    ASSERT_TRUE(drive([&] { return sharedBackendDouble().qualityLogs().size() > logsBefore; }));
    // logsBefore is the index of the first record added since SetUp: with 3 records before, it
    // reads element 3. A record without an identifier gives an empty string and fails the
    // comparison.
    EXPECT_EQ(sharedBackendDouble().qualityLogs()[logsBefore].value("identifier", ""),
              "quality_indicator#pinplus#setup#success");
    walkthrough->viewWillDisappear(false);
}

} // namespace
} // namespace payment::test
