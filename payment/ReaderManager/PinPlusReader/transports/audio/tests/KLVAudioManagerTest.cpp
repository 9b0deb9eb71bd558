/*
 * Drives the audio manager through a whole audio session without hardware: routes are switched by
 * a test source, samples run through a loopback and time moves only when a test advances the loop.
 * What the manager reports arrives at a recording link set as its delegate. The cases cover a lost
 * route, data on an unsuitable route, and waking the reader with its tone present, missing or
 * without a route. Each test starts on a headset route with an empty resource folder, so a wake
 * tone exists only where the test writes one.
 */
#include "app/tests/TestDoubles.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManagerPPCom.h"
#include "platform/audio/SampleLoopback.h"
#include "platform/audio/TestRouteSource.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace payment::test {
namespace {

using platform::audio::AudioRoute;

// The link's side of the transport, recording what it hears.
class RecordingLink final : public KLVPhysicalLayerDelegate {
public:
    // Each callback records under the mutex, and the accessors below return copies made under it,
    // so a test can compare a result while callbacks still arrive.
    void didReceiveData(const platform::Bytes& data) override {
        std::lock_guard lock(mutex);
        received.push_back(data);
    }
    void didReceiveError(const platform::Error& error) override {
        std::lock_guard lock(mutex);
        errors.push_back(error.code);
    }
    void didFinishSending() override {}
    void managerDidWakeReader(KLVPhysicalLayerManager&, bool successfully) override {
        std::lock_guard lock(mutex);
        wakes.push_back(successfully);
    }
    std::shared_ptr<platform::Bundle>
    bundleContainingReaderResourcesForManager(KLVPhysicalLayerManager&) override {
        // Points at the fixture's temporary folder, which is where a test places the wake tone.
        return bundle;
    }

    std::vector<long> errorCodes() {
        std::lock_guard lock(mutex);
        return errors;
    }
    std::vector<bool> wakeAnswers() {
        std::lock_guard lock(mutex);
        return wakes;
    }

    std::mutex mutex;
    std::vector<platform::Bytes> received;
    std::vector<long> errors;
    std::vector<bool> wakes;
    std::shared_ptr<platform::Bundle> bundle;
};

// A short 16-bit mono WAV file.
void writeTone(const std::filesystem::path& path, uint32_t frames) {
    // Writes the low byte first by shifting, so the file comes out the same whatever the byte
    // order of the host.
    auto u32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](uint16_t v) {
        return std::string{char(v), char(v >> 8)};
    };
    std::ofstream out(path, std::ios::binary);
    // The 36 counts the header bytes after the size field: 4 for WAVE, 24 for the format chunk and
    // 8 for the data chunk's head. Each frame is one 2-byte sample, hence 88200 bytes a second.
    out << "RIFF" << u32(36 + frames * 2) << "WAVE"
        << "fmt " << u32(16) << u16(1) << u16(1) << u32(44100) << u32(88200) << u16(2) << u16(16)
        << "data" << u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        // The sign flips at every sample, so the signal is never silent.
        out << u16(static_cast<uint16_t>(i % 2 ? 8000 : -8000));
    }
}

// Members are built in declaration order and destroyed in reverse: the folder path must precede
// the defaults file inside it, and the loopback, routes and defaults must precede the session that
// is given them.
class KLVAudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(resources);
        link->bundle = std::make_shared<platform::Bundle>(resources);
        manager = KLVAudioManagerPPCom::create(session, service);
        manager->setDelegate(link);
    }
    // Audio stops first, then the loop runs what is still queued while the manager and the link
    // exist.
    void TearDown() override {
        manager->stopAudio();
        loop.runPending();
        std::filesystem::remove_all(resources);
    }

    // Runs the main queue and the route observers until `done`.
    bool waitFor(const std::function<bool()>& done) { return loop.runUntil(done); }
    void advance(double seconds) { loop.advance(platform::seconds(seconds)); }

    platform::HeadlessLoop loop;
    // The object's address keeps the folders of fixtures alive at the same time apart.
    std::filesystem::path resources =
        std::filesystem::temp_directory_path() /
        ("audio-manager-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    platform::UserDefaults defaults{resources / "defaults.json"};
    platform::audio::SampleLoopback loopback;
    std::shared_ptr<platform::audio::TestRouteSource> routes =
        std::make_shared<platform::audio::TestRouteSource>(AudioRoute::headset());
    platform::audio::AudioSession session{loopback.hostEnd(), routes, defaults};
    std::shared_ptr<KLVManchesterCommunicationService> service =
        KLVManchesterCommunicationService::create(session);
    std::shared_ptr<RecordingLink> link = std::make_shared<RecordingLink>();
    std::shared_ptr<KLVAudioManagerPPCom> manager;
};

TEST_F(KLVAudioManagerTest, LosingTheRouteReportsTwentyOncePerChange) {
    routes->unplug();
    ASSERT_TRUE(waitFor([&] { return !link->errorCodes().empty(); }));
    // Comparing the whole list also proves that one unplug gives one error and not several.
    EXPECT_EQ(link->errorCodes(), std::vector<long>{KLVReaderErrorAudioRouteLost});
    EXPECT_FALSE(service->isRunning());
    // Observation ended with the audio: later changes are not reported.
    routes->plugHeadset();
    routes->unplug();
    loop.runPending();
    EXPECT_EQ(link->errorCodes().size(), 1u);
}

TEST_F(KLVAudioManagerTest, DataArrivingWithoutAValidRouteIsDropped) {
    manager->didReceiveData({0x02});
    // Headphones are a connected route but not a valid one for the reader. The loop is not run
    // after the change, so the very next data must already be dropped.
    routes->setRoute(AudioRoute::headphones());
    manager->didReceiveData({0x03});
    EXPECT_EQ(link->received, std::vector<platform::Bytes>{{0x02}});
}

// The loop is not run between the call and the check, so the refusal has to come from within
// wakeReader.
TEST_F(KLVAudioManagerTest, AWakeWithoutARouteIsRefusedAtOnce) {
    routes->unplug();
    manager->wakeReader("");
    EXPECT_EQ(link->wakeAnswers(), std::vector<bool>{false});
}

// The folder holds no tone here. Both attempts must answer no, since a caller waits for each
// answer, while the log line may appear only for the first.
TEST_F(KLVAudioManagerTest, AMissingWakeToneAnswersNoEveryTimeAndIsLoggedOnce) {
    apptest::LogCapture log;
    for (int attempt = 0; attempt < 2; ++attempt) {
        manager->setVolume(0.5f);
        manager->wakeReader("");
        advance(0.25);
        EXPECT_EQ(link->wakeAnswers().size(), static_cast<size_t>(attempt + 1));
        EXPECT_EQ(session.outputVolume().volume(), 1.0f);
    }
    EXPECT_EQ(link->wakeAnswers(), (std::vector<bool>{false, false}));
    size_t logged = 0;
    for (const auto& line : log.lines()) {
        // The comparison adds 1 for a matching line and 0 for others, so the sum is the number of
        // matches.
        logged += line.find("failed to setup dez+ audio wake with error: Failed to initialize "
                            "DEZ+ wake-on-audio.") != std::string::npos;
    }
    EXPECT_EQ(logged, 1u);
}

TEST_F(KLVAudioManagerTest, TheWakeTonePlaysAtFullVolumeAndTheVolumeComesBackAfterIt) {
    // 4410 frames at 44100 a second make a tone of a tenth of a second.
    writeTone(resources / "klvreaderwakeaudio.wav", 4410);
    manager->setVolume(0.3f);
    manager->wakeReader("");
    advance(0.25);
    EXPECT_EQ(session.outputVolume().volume(), 1.0f);
    // Plays the audio on without advancing the loop's time: the answer must still be missing after
    // it and come only with the next quarter second.
    for (int block = 0; block < 20; ++block) {
        loopback.advance(platform::audio::standardFramesPerBlock);
        loop.runPending();
    }
    EXPECT_TRUE(link->wakeAnswers().empty());
    advance(0.25);
    EXPECT_EQ(link->wakeAnswers(), std::vector<bool>{true});
    EXPECT_EQ(session.outputVolume().volume(), manager->hardwareVolume());
}

} // namespace
} // namespace payment::test
