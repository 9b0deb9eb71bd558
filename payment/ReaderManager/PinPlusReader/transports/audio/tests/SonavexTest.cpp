/*
 * Tests how the Sonavex modem translates what its library hears and prints into calls on the link.
 * A test hands a symbol or a print line to the library, the modem observing it reacts, and
 * EventLink notes each resulting call as a short text. The last case goes to the signal graph
 * directly and checks the block size it accepts.
 */
#include "app/tests/TestDoubles.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManagerSonavex.h"
#include "platform/audio/SampleLoopback.h"
#include "platform/audio/TestRouteSource.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace payment::test {
namespace {

// The link's side of the transport: what reaches it, in order.
class EventLink final : public KLVPhysicalLayerDelegate {
public:
    void didReceiveData(const platform::Bytes& data) override {
        record("data " + std::to_string(data.size()));
    }
    void didReceiveError(const platform::Error& error) override {
        // An error without a name leaves a trailing space, so it cannot match an expected text
        // that carries an exception name.
        record("error " + std::to_string(error.code) + " " +
               (error.userInfo.count("name") ? error.userInfo.at("name") : ""));
    }
    void didFinishSending() override { record("sent"); }
    void managerDidWakeReader(KLVPhysicalLayerManager&, bool) override {}
    std::shared_ptr<platform::Bundle>
    bundleContainingReaderResourcesForManager(KLVPhysicalLayerManager&) override {
        return nullptr;
    }
    // Empties the list as it returns it, so each row of a table sees only the events it caused
    // itself.
    std::vector<std::string> taken() {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

private:
    void record(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
};

class SonavexTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = Sonavex::create(session);
        modem = KLVAudioManagerSonavex::create(session, library, "iPhone4,1");
        modem->setDelegate(link);
    }
    void TearDown() override {
        // The audio is stopped while the modem and its library still exist; only then are the
        // references given up.
        modem->stopAudio();
        // The library hands its observers' last references to the background queue: let the
        // modem go there while the audio session it observes still lives.
        modem.reset();
        library.reset();
        platform::globalQueue().sync([] {});
        std::filesystem::remove(defaultsFile);
    }

    // The session is declared after the loopback and defaults it is given, so it is destroyed
    // before them.
    platform::HeadlessLoop loop;
    std::filesystem::path defaultsFile =
        std::filesystem::temp_directory_path() /
        ("sonavex-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".json");
    platform::UserDefaults defaults{defaultsFile};
    platform::audio::SampleLoopback loopback;
    platform::audio::AudioSession session{
        loopback.hostEnd(),
        std::make_shared<platform::audio::TestRouteSource>(platform::audio::AudioRoute::headset()),
        defaults};
    std::shared_ptr<EventLink> link = std::make_shared<EventLink>();
    std::shared_ptr<Sonavex> library;
    std::shared_ptr<KLVAudioManagerSonavex> modem;
};

TEST_F(SonavexTest, ReceivedSymbolsBecomeDataOrError16) {
    // A null event means that the link must hear nothing. Eight digits make two bytes; three do
    // not fill a byte and become an error. Text with the msg prefix stays silent even when digits
    // follow it.
    const std::pair<const char*, const char*> table[] = {
        {"10103000", "data 2"}, {"101", "error 16 NSInvalidArgumentException"},
        {"msg1010", nullptr},   {"msg", nullptr},
        {"abc", nullptr},       {"", nullptr},
    };
    for (const auto& [symbol, event] : table) {
        library->receiveSymbol(symbol);
        // Read straight after the call, so the event has to be there by the time receiveSymbol
        // returns.
        auto events = link->taken();
        EXPECT_EQ(events, event ? std::vector<std::string>{event} : std::vector<std::string>{})
            << symbol;
    }
}

TEST_F(SonavexTest, PrintLinesBecomeErrorsOrTheEndOfASend) {
    // Only "message done" counts as the end of a send; "sent 3" looks similar and must not, or the
    // link would take a frame as finished too early.
    const std::pair<const char*, const char*> table[] = {
        {"drop message", "error 16 SonavexDroppedMessageException"},
        {"empty message", "error 16 SonavexEmptyMessageException"},
        {"message done", "sent"},
        {"set_message 123", nullptr},
        {"sent 3", nullptr},
        {"ready", nullptr},
        {"WARNING: unknown symbol (8), skiping", nullptr},
        {"need dsp on for that !", nullptr},
        {"youreceive~: signal vector size too large (max 8219)", nullptr},
        {"XYZ", nullptr},
    };
    apptest::LogCapture log;
    for (const auto& [line, event] : table) {
        library->receivePrint(line);
        auto events = link->taken();
        EXPECT_EQ(events, event ? std::vector<std::string>{event} : std::vector<std::string>{})
            << line;
    }
    // The objects' own trouble is logged, never taken for a frame sent.
    EXPECT_TRUE(log.contains("Sonavex: WARNING: unknown symbol (8), skiping"));
}

TEST_F(SonavexTest, ABlockTheReceiverCannotTakeIsRefused) {
    // The buffer size is 8220 and the largest block one less, 8219, so this is the smallest block
    // that must be refused.
    auto refused = library->graph().dsp(44100, YouReceive::kBufferSize);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description, "youreceive~: signal vector size too large (max 8219)");
    // A refused receiver stays out of the chain, and the text it posts comes back as the error's
    // description.
    EXPECT_FALSE(library->graph().receiver().inChain());
    // A refusal is not final: the same graph accepts the largest allowed block right afterwards.
    EXPECT_TRUE(library->graph().dsp(44100, YouReceive::kMaxBlock));
}

} // namespace
} // namespace payment::test
