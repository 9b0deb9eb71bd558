/*
 * Runs an AudioStream against a simulated headset jack, where a ReaderEnd hears what the stream
 * plays and sends signals back that reach the delegate as bytes. The jack moves when a test calls
 * loopback.advance, in steps built on blocks of 441 samples, so a blocking write needs a thread of
 * its own while the test advances. After a route change the tests run the loop's pending work
 * before they look at the status. Expected signals come from a BiphaseModulator of the test's own.
 */
#include "payment/AudioReaderSDK/AudioStream.h"
#include "payment/AudioReaderSDK/tests/ModemSignal.h"
#include "payment/AudioReaderSDK/tests/ReaderEnd.h"
#include "platform/audio/SampleLoopback.h"
#include "platform/audio/TestRouteSource.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace payment {
namespace {

using platform::audio::AudioRoute;
using platform::audio::SampleLoopback;
using platform::audio::TestRouteSource;

// Keeps the events and the bytes that the stream reports. The callback and the test's own reads
// may run on different threads, so each access takes the mutex.
class EventLog final : public AudioStreamDelegate {
public:
    void stream(AudioStream& stream, StreamEvent event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
        if (event != StreamEvent::HasBytesAvailable)
            return;
        std::array<uint8_t, 64> chunk{};
        // Reads until nothing is left, as one event can stand for more than a chunk: 100 waiting
        // bytes take a read of 64, one of 36 and a last one that returns 0.
        while (const std::size_t n = stream.read(chunk))
            received_.insert(received_.end(), chunk.begin(), chunk.begin() + n);
    }
    // Hands over the events and leaves the list empty, so each check sees just what happened since
    // the previous one. The received bytes, in contrast, keep adding up.
    std::vector<StreamEvent> takeEvents() {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }
    std::vector<uint8_t> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<StreamEvent> events_;
    std::vector<uint8_t> received_;
};

// The order of the members matters: the stream is declared last and so is destroyed first, while
// the session, the jack and the loop it was built on still exist. For the same reason dir precedes
// the defaults file kept in it.
struct AudioStreamTest : ::testing::Test {
    AudioStreamTest() {
        loop.virtualClock()->setSleepsAdvance(true);
        stream->setDelegate(delegate);
    }

    // Runs a blocking write on a thread of its own while this thread drives the jack.
    long writeThroughJack(const std::vector<uint8_t>& bytes) {
        auto written = std::async(std::launch::async, [&] { return stream->write(bytes); });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A wait of zero seconds only polls the writer, so the jack keeps moving block by block
        // until the write has returned.
        while (written.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < giveUp)
            loopback.advance(441);
        return written.get();
    }

    platform::test::TempDir dir;
    platform::UserDefaults defaults{dir / "defaults.json"};
    platform::HeadlessLoop loop;
    SampleLoopback loopback;
    std::shared_ptr<TestRouteSource> routes =
        std::make_shared<TestRouteSource>(AudioRoute::headset());
    platform::audio::AudioSession session{loopback.hostEnd(), routes, defaults};
    test::ReaderEnd reader{loopback};
    std::shared_ptr<EventLog> delegate = std::make_shared<EventLog>();
    std::unique_ptr<AudioStream> stream =
        std::make_unique<AudioStream>(session, loop.virtualClock());
};

using Events = std::vector<StreamEvent>;

TEST_F(AudioStreamTest, OpensWithAHeadsetAndClosesOnce) {
    stream->open();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Open);
    EXPECT_TRUE(stream->connected());
    EXPECT_TRUE(stream->isHeadsetPluggedIn());
    EXPECT_EQ(delegate->takeEvents(), Events{StreamEvent::OpenCompleted});

    // Opening an open stream changes nothing and reports nothing.
    stream->open();
    EXPECT_EQ(delegate->takeEvents(), Events{});

    stream->close();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Closed);
    EXPECT_FALSE(stream->connected());
    // One close reports the end twice; closing again reports nothing.
    EXPECT_EQ(delegate->takeEvents(),
              (Events{StreamEvent::EndEncountered, StreamEvent::EndEncountered}));
    stream->close();
    EXPECT_EQ(delegate->takeEvents(), Events{});
    EXPECT_EQ(stream->write(std::vector<uint8_t>{1}), -1);
}

TEST_F(AudioStreamTest, WithoutAHeadsetTheStreamIsClosedAndRefusesWrites) {
    routes->unplug();
    stream->open();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Closed);
    // Being connected does not depend on the headset: the status is Closed and writes are refused,
    // yet the stream counts as connected.
    EXPECT_TRUE(stream->connected());
    EXPECT_EQ(delegate->takeEvents(), Events{StreamEvent::EndEncountered});
    EXPECT_EQ(stream->write(std::vector<uint8_t>{1, 2}), -1);
    loopback.advance(4410);
    // The reader's record covers every sample advanced, so comparing all 4410 with zero shows that
    // the refused write left no trace.
    EXPECT_EQ(reader.heard(), std::vector<int16_t>(4410, 0));
}

TEST_F(AudioStreamTest, RouteChangesMoveTheStatusBetweenOpenAndClosed) {
    stream->open();
    // Drops the OpenCompleted event, so that the next check sees the unplugging alone.
    delegate->takeEvents();
    routes->unplug();
    loop.runPending();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Closed);
    EXPECT_EQ(delegate->takeEvents(), Events{StreamEvent::EndEncountered});

    // No input is decoded while no headset is present.
    BiphaseModulator modulator;
    // Two bytes last 352 samples and so end at sample 793 of the 4410, and 0xFF closes with a
    // change. The burst is complete and followed by ample quiet, which leaves the missing headset
    // as the reason that nothing arrives.
    reader.playAt(loopback.now() + 441, test::modulate(modulator, {0x12, 0xFF}));
    loopback.advance(4410);
    EXPECT_EQ(delegate->received(), std::vector<uint8_t>{});

    routes->plugHeadset();
    loop.runPending();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Open);
    EXPECT_EQ(delegate->takeEvents(), Events{StreamEvent::OpenCompleted});
}

TEST_F(AudioStreamTest, BytesWrittenReachTheReaderSampleExactly) {
    stream->open();
    const std::vector<uint8_t> bytes{0xAC, 0x01, 0x00, 0x5A, 0xFF};
    EXPECT_EQ(writeThroughJack(bytes), 5);
    // Two more blocks carry the end of the signal to the reader, which hears it later than the
    // write returns.
    loopback.advance(882);

    BiphaseModulator modulator;
    const auto expected = test::modulate(modulator, bytes);
    const auto heard = reader.heard();
    // Modulated samples are never zero, so the first nonzero one marks the start of the signal
    // whatever the delay before it.
    const auto start = std::find_if(heard.begin(), heard.end(), [](int16_t s) { return s != 0; });
    ASSERT_GE(heard.end() - start, static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), start));
    EXPECT_TRUE(std::all_of(start + static_cast<std::ptrdiff_t>(expected.size()), heard.end(),
                            [](int16_t s) { return s == 0; }));
    EXPECT_EQ(reader.received(), bytes);
}

// The burst's bytes arrive with the host block holding its 45th quiet sample, and not before.
TEST_F(AudioStreamTest, BytesFromTheReaderArriveAfterTheQuietCount) {
    stream->open();
    BiphaseModulator modulator;
    const std::vector<uint8_t> bytes{0xAC, 0x11, 0x00, 0x03};
    const auto signal = test::modulate(modulator, bytes);
    const auto settled = signal.size() + test::settlingTail(signal);
    const uint64_t blockEnd = 3 * 441;

    for (const uint64_t late : {0, 1}) {
        SCOPED_TRACE(late);
        const uint64_t base = loopback.now();
        // Places the burst so that its 45th quiet sample is the last of the third block, sample
        // 1323. Starting one sample later leaves 44 quiet samples in that block, so the bytes come
        // with the fourth.
        reader.playAt(base + blockEnd - settled - 45 + late, signal);
        loopback.advance(blockEnd);
        EXPECT_EQ(delegate->received().size(), late ? 0u : bytes.size());
        loopback.advance(441);
        EXPECT_EQ(delegate->received(), bytes);
        // The second round needs an empty stream and a fresh log, because the log adds up the
        // bytes of all bursts.
        stream->clear();
        delegate = std::make_shared<EventLog>();
        stream->setDelegate(delegate);
        // Moves on to a block border, as the placing above counts from one. A position already on
        // a border moves by a whole block.
        loopback.advance(441 - (loopback.now() % 441));
    }
}

TEST_F(AudioStreamTest, TooMuchDataIsRefusedWithoutPlayingAnything) {
    stream->open();
    // Both sizes are one above their limit, so they test the border itself.
    EXPECT_EQ(stream->write(std::vector<uint8_t>(AudioStream::maxWriteBytes + 1, 0x55)), -1);
    const std::vector<int16_t> tooLong(AudioStream::outputCapacity + 1, 1000);
    const auto raw = stream->sendRawData(tooLong);
    ASSERT_FALSE(raw.ok());
    EXPECT_TRUE(raw.error().is(AudioStream::errorDomain, AudioStream::TooMuchData));
    loopback.advance(4410);
    EXPECT_EQ(reader.heard(), std::vector<int16_t>(4410, 0));
}

TEST_F(AudioStreamTest, TheLongestWriteIsPlayedWhole) {
    stream->open();
    const std::vector<uint8_t> bytes(AudioStream::maxWriteBytes, 0x81);
    EXPECT_EQ(writeThroughJack(bytes), static_cast<long>(bytes.size()));
    // The write returns once its last block is rendered; the reader hears it a block later.
    loopback.advance(882);
    const auto heard = reader.heard();
    const auto loud = std::count_if(heard.begin(), heard.end(), [](int16_t s) { return s != 0; });
    // No modulated sample is zero, so counting the nonzero ones gives the signal's length: the
    // longest write fills the output exactly.
    EXPECT_EQ(static_cast<std::size_t>(loud), AudioStream::outputCapacity);
}

TEST_F(AudioStreamTest, RawSamplesPlayAtFullVolume) {
    stream->open();
    // Starting from half volume makes it visible that sending raw samples raises it to full.
    session.outputVolume().setVolume(0.5f);
    std::vector<int16_t> tone;
    // Two samples up and two down give a tone without zeros, so its start can be found in the
    // silence.
    for (int i = 0; i < 1408; ++i)
        tone.push_back(i % 4 < 2 ? 32000 : -32000);
    // Nobody advances the jack during this call, so it has to return before the tone is played.
    // The five blocks after it, 2205 samples, leave room for the 1408 of the tone and the delay.
    ASSERT_TRUE(stream->sendRawData(tone).ok());
    EXPECT_EQ(session.outputVolume().volume(), 1.0f);
    loopback.advance(5 * 441);
    const auto heard = reader.heard();
    const auto start = std::find_if(heard.begin(), heard.end(), [](int16_t s) { return s != 0; });
    ASSERT_GE(heard.end() - start, 1408);
    EXPECT_TRUE(std::equal(tone.begin(), tone.end(), start));
}

TEST_F(AudioStreamTest, CloseWhileWritingEndsTheWriteWithAnError) {
    stream->open();
    auto written = std::async(std::launch::async,
                              [&] { return stream->write(std::vector<uint8_t>(100, 0xFF)); });
    // The write needs 17600 samples and gets one block, so it cannot finish. The result is -1
    // whether the close interrupts it or comes before it has begun.
    loopback.advance(441);
    stream->close();
    EXPECT_EQ(written.get(), -1);
}

TEST_F(AudioStreamTest, AStreamThatCannotStartEndsInError) {
    // Has to be set before the stream is opened, since it is what keeps the start from succeeding.
    defaults.setBool(false, "TillAudioRecordingAllowed");
    stream->open();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Error);
    EXPECT_FALSE(stream->connected());
    EXPECT_EQ(delegate->takeEvents(), Events{StreamEvent::ErrorOccurred});
}

TEST_F(AudioStreamTest, TheApplicationGoingInactiveClosesAndComingBackOpens) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Nothing calls open here: the notification alone enables and opens the stream, and its
    // counterpart closes it.
    center.post(AudioStream::didBecomeActiveNotification);
    EXPECT_TRUE(stream->enabled());
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Open);
    center.post(AudioStream::willResignActiveNotification);
    EXPECT_FALSE(stream->enabled());
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Closed);
}

} // namespace
} // namespace payment
