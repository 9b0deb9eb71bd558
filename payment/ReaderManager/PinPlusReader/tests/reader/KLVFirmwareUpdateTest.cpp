/*
 * Runs whole firmware updates through the reader facade against the simulated reader and checks
 * both what the caller hears and what the reader received. An update sends the signature, reports
 * progress 0, then sends the image in chunks of at most 512 bytes, reporting progress after each
 * accepted one, and ends with one completion. The fixture's callbacks write into a shared Outcome,
 * while the simulator keeps the chunks and commands. Socket traffic takes real time and link
 * timers take virtual time, so tests wait for the reader to receive a command before they advance
 * the clock.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandCode.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/tests/reader/SimulatedReaderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace payment;
using namespace payment::test;

namespace {

const platform::Bytes kSignature{0x30, 0x45, 0x02, 0x21, 0x00, 0x8E, 0x11, 0x5A};

// The i / 256 term keeps the pattern from repeating every 256 bytes. Offsets 0, 512 and 1024 hold
// 0, 2 and 4, so a chunk that is swapped or sent twice shows up; with i * 7 alone, all full chunks
// would be equal.
platform::Bytes image(size_t size) {
    platform::Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    }
    return bytes;
}

// A chunk as the reader must receive it: flag, big-endian length, then the image's bytes.
platform::Bytes chunk(const platform::Bytes& firmware, size_t from, size_t length, bool final) {
    // The last chunk of a 1300-byte image holds 1300 - 1024 = 276 bytes, which is 0x0114, so its
    // data starts with 01 01 14.
    platform::Bytes data{static_cast<uint8_t>(final), static_cast<uint8_t>(length >> 8),
                         static_cast<uint8_t>(length & 0xFF)};
    data.insert(data.end(), firmware.begin() + static_cast<std::ptrdiff_t>(from),
                firmware.begin() + static_cast<std::ptrdiff_t>(from + length));
    return data;
}

struct Progress {
    float progress;
    double secondsLeft;
};

// What an update reported, all of it heard on the main queue.
struct Outcome {
    std::vector<Progress> progress;
    // Holds each value passed to the idle timer switch, in order: true when the update disables
    // the timer, false when it enables it again.
    std::vector<bool> idleTimer;
    int completions = 0;
    std::shared_ptr<KLVCommand> response;
    std::optional<platform::Error> error;
};

class KLVFirmwareUpdateTest : public SimulatedReaderFixture {
protected:
    void SetUp() override {
        SimulatedReaderFixture::SetUp();
        // The base SetUp creates the facade, so the switch can be installed only after it. The
        // lambda looks up `outcome` when it is called, so it follows a test that replaces the
        // record.
        facade->setIdleTimerSwitch(
            [this](bool disabled) { outcome->idleTimer.push_back(disabled); });
    }

    // Starts an update whose caller stops when `stopAt` says so.
    void update(
        const platform::Bytes& signature, const platform::Bytes& firmware,
        std::function<bool(float)> stopAt = [](float) { return false; }) {
        facade->updateFirmwareWithSignature(
            signature, firmware,
            [this, stopAt](float progress, double secondsLeft, bool& stop) {
                EXPECT_TRUE(platform::mainQueue().isCurrent());
                // The report is recorded before stopAt is asked, so the report that stops an
                // update is also in the list.
                outcome->progress.push_back({progress, secondsLeft});
                stop = stopAt(progress);
            },
            [this](const std::shared_ptr<KLVCommand>& response,
                   const std::optional<platform::Error>& error) {
                EXPECT_TRUE(platform::mainQueue().isCurrent());
                ++outcome->completions;
                outcome->response = response;
                outcome->error = error;
            });
    }

    bool finished() {
        return loop.runUntil([&] { return outcome->completions > 0; });
    }

    std::vector<float> progressValues() const {
        std::vector<float> values;
        for (const Progress& p : outcome->progress) {
            values.push_back(p.progress);
        }
        return values;
    }

    std::vector<platform::Bytes> chunksReceived() const { return reader.device().firmwareChunks; }

    // Returns void because ASSERT_TRUE needs that; the check comes first since the lines below
    // dereference the optional.
    void expectError(long code) {
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain, kKLVReaderDomainIdentifier);
        EXPECT_EQ(outcome->error->code, code);
    }

    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
};

} // namespace

TEST_F(KLVFirmwareUpdateTest, SendsTheSignatureThenTheImageInChunksWithTheirProgress) {
    const float third = 1.0f / 3.0f;
    const float twoThirds = 2.0f / 3.0f;
    // Progress counts chunks, not bytes: 1300 bytes make three chunks, so the first report is 1/3
    // rather than 512/1300. The empty final chunk counts too, which is why 512 bytes give 0.5 and
    // then 1.
    const struct {
        size_t size;
        std::vector<platform::Bytes> headers;
        std::vector<float> progress;
    } cases[] = {
        {1300, {{0x00, 0x02, 0x00}, {0x00, 0x02, 0x00}, {0x01, 0x01, 0x14}}, {third, twoThirds, 1}},
        // An exact multiple of the chunk size ends with an empty final chunk.
        {1024, {{0x00, 0x02, 0x00}, {0x00, 0x02, 0x00}, {0x01, 0x00, 0x00}}, {third, twoThirds, 1}},
        {512, {{0x00, 0x02, 0x00}, {0x01, 0x00, 0x00}}, {0.5f, 1}},
        {1, {{0x01, 0x00, 0x01}}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // The chunks are kept in the device and the commands in the reader's record, so both are
        // reset; otherwise a case would also see those of the case before it.
        reader.setDevice(dezsim::DezDevice());
        reader.clearRecord();
        outcome = std::make_shared<Outcome>();
        platform::Bytes firmware = image(c.size);

        update(kSignature, firmware);
        ASSERT_TRUE(finished());
        EXPECT_EQ(outcome->completions, 1);
        EXPECT_FALSE(outcome->response);
        EXPECT_FALSE(outcome->error);

        EXPECT_EQ(reader.device().firmwareSignature, kSignature);
        std::vector<platform::Bytes> expected;
        for (size_t i = 0; i < c.headers.size(); ++i) {
            // The expected length is read back from the header: 0x01 and 0x14 give 276, taken from
            // offset 2 * 512 = 1024 up to the image's end at 1300. An empty final chunk starts
            // exactly at the end and copies nothing.
            size_t length = size_t(c.headers[i][1]) << 8 | c.headers[i][2];
            expected.push_back(chunk(firmware, i * 512, length, c.headers[i][0] == 1));
        }
        EXPECT_EQ(chunksReceived(), expected);
        for (const dezsim::ReceivedFrame& command : reader.commands()) {
            EXPECT_EQ(command.moduleID, KLVModuleSystem);
            EXPECT_FALSE(command.resend);
        }

        // The leading 0 is the report made after the signature is accepted and before the first
        // chunk goes out.
        std::vector<float> progress{0};
        progress.insert(progress.end(), c.progress.begin(), c.progress.end());
        EXPECT_EQ(progressValues(), progress);
        // With no chunk sent yet, the time left is reported as infinite.
        EXPECT_EQ(outcome->progress.front().secondsLeft, std::numeric_limits<double>::infinity());
        EXPECT_EQ(outcome->progress.back().secondsLeft, 0);
        EXPECT_EQ(outcome->idleTimer, (std::vector<bool>{true, false}));
    }
}

TEST_F(KLVFirmwareUpdateTest, AStopAtProgressZeroSendsNoChunkAndGives163) {
    update(kSignature, image(1300), [](float progress) { return progress == 0; });
    ASSERT_TRUE(finished());
    expectError(KLVReaderErrorStopped);
    ASSERT_TRUE(outcome->response) << "the signature's answer";
    EXPECT_TRUE(outcome->response->payloadData()->is(KLVCommandFirmwareSignature));
    // Lets any queued work run first, so that a chunk sent after the completion would be counted
    // below.
    settle();
    EXPECT_EQ(reader.commands().size(), 1u);
    EXPECT_TRUE(chunksReceived().empty());
    EXPECT_EQ(outcome->idleTimer, (std::vector<bool>{true, false}));
}

TEST_F(KLVFirmwareUpdateTest, AStopAfterAChunkEndsBeforeTheNextWith163AndNoResponse) {
    // The report of 0 lets the first chunk go; the stop comes with the next report, 1/3.
    update(kSignature, image(1300), [](float progress) { return progress > 0; });
    ASSERT_TRUE(finished());
    expectError(KLVReaderErrorStopped);
    EXPECT_FALSE(outcome->response);
    EXPECT_EQ(chunksReceived().size(), 1u);
}

TEST_F(KLVFirmwareUpdateTest, AMissingInputGives160OnTheMainQueueWithoutACommand) {
    const struct {
        platform::Bytes signature;
        platform::Bytes firmware;
    } cases[] = {{kSignature, {}}, {{}, image(1300)}, {{}, {}}};
    for (const auto& c : cases) {
        outcome = std::make_shared<Outcome>();
        update(c.signature, c.firmware);
        // The completion must not run inside the call itself, even though the missing input is
        // known at once.
        EXPECT_EQ(outcome->completions, 0) << "answered later, on the main queue";
        ASSERT_TRUE(finished());
        expectError(KLVReaderErrorFirmwareMissing);
        EXPECT_FALSE(outcome->response);
        EXPECT_TRUE(outcome->progress.empty());
        // A refused input must leave the idle timer alone, unlike a rejected signature, which
        // comes after the timer was disabled.
        EXPECT_TRUE(outcome->idleTimer.empty());
    }
    settle();
    EXPECT_TRUE(reader.received().empty());
}

TEST_F(KLVFirmwareUpdateTest, ARejectedSignatureGives161WithTheReadersStatusUnderneath) {
    changeDevice([](dezsim::DezDevice& device) { device.signatureStatus = 0xFFFE; });
    update(kSignature, image(1300));
    ASSERT_TRUE(finished());
    expectError(KLVReaderErrorSignatureRejected);
    ASSERT_TRUE(outcome->error->underlying);
    EXPECT_EQ(outcome->error->underlying->domain, kKLVReaderDomainIdentifier);
    // 0xFFFE must come through as the unsigned 65534, not as -2.
    EXPECT_EQ(outcome->error->underlying->code, 65534);
    ASSERT_TRUE(outcome->response);
    // Not even the report of 0 is made, since that one follows an accepted signature.
    EXPECT_TRUE(outcome->progress.empty());
    EXPECT_TRUE(chunksReceived().empty());
    EXPECT_EQ(outcome->idleTimer, (std::vector<bool>{true, false}));
}

TEST_F(KLVFirmwareUpdateTest, AChunkTheReaderRefusesFailsTheUpdate) {
    // The index counts from zero, so the second chunk is refused. The reader still records it,
    // which gives two chunks received but progress only up to 1/3.
    changeDevice([](dezsim::DezDevice& device) { device.chunkStatus[1] = 0xFF01; });
    update(kSignature, image(1300));
    ASSERT_TRUE(finished());
    expectError(KLVReaderErrorFirmwareChunkRejected);
    ASSERT_TRUE(outcome->error->underlying);
    EXPECT_EQ(outcome->error->underlying->code, 0xFF01);
    ASSERT_TRUE(outcome->response) << "the refused chunk's answer";
    EXPECT_TRUE(outcome->response->payloadData()->is(KLVCommandFirmwareChunk));
    EXPECT_EQ(progressValues(), (std::vector<float>{0, 1.0f / 3.0f}));
    EXPECT_EQ(chunksReceived().size(), 2u);
    EXPECT_EQ(outcome->idleTimer, (std::vector<bool>{true, false}));
}

TEST_F(KLVFirmwareUpdateTest, AnUnansweredChunkFailsWithTheLinksErrorOnTheVirtualClock) {
    update(kSignature, image(1300), [this](float) {
        // The report of 0 is the gap between the signature's answer and the first chunk. Ignoring
        // commands from here on leaves the signature answered and the chunk not.
        changeKnobs([](dezsim::DezReaderKnobs& knobs) { knobs.ignoreCommands = dezsim::kAlways; });
        return false;
    });
    loop.runUntil([&] { return !outcome->progress.empty(); });
    // The chunk must have reached the reader before virtual time moves, or its acknowledgement
    // timer might not be running yet.
    commandsReceived(2);
    // Each send of a 520-byte chunk waits 0.05 s a byte plus 1.5 s for its acknowledgement.
    advance(3 * (520 * 0.05 + 1.5) + 1);
    ASSERT_TRUE(finished());
    expectError(KLVReaderErrorNotAcknowledged);
    EXPECT_FALSE(outcome->response);
    auto commands = commandsReceived(4);
    EXPECT_EQ(commands.size(), 4u) << "the signature, then the first chunk three times";
    EXPECT_TRUE(commands[2].resend && commands[3].resend);
    EXPECT_EQ(outcome->idleTimer, (std::vector<bool>{true, false}));
}

TEST_F(KLVFirmwareUpdateTest, TheNextChunkWaitsForTheAnswerToReachTheMainQueue) {
    update(kSignature, image(1300), [this](float progress) {
        if (progress == 0) {
            // Held from the report of 0, so the first chunk is received but its answer stays with
            // the reader.
            changeKnobs([](dezsim::DezReaderKnobs& knobs) { knobs.holdAnswers = true; });
        }
        return false;
    });
    loop.runUntil([&] { return !outcome->progress.empty(); });
    commandsReceived(2);
    settle();
    EXPECT_EQ(reader.commands().size(), 2u) << "one chunk in flight at a time";

    // Holding ends before the release, so the answers to the later chunks are not held and the
    // update can finish.
    changeKnobs([](dezsim::DezReaderKnobs& knobs) { knobs.holdAnswers = false; });
    server.releaseHeldAnswers();
    // The answer reaches the link, whose completion then waits for the main queue.
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    // Polls without running the main queue, because settle() or runUntil() would deliver the
    // completion and let the next chunk go. The limit is in real time, as the answer crosses a
    // real socket.
    while (!platform::mainQueue().core().hasPosted() &&
           std::chrono::steady_clock::now() < deadline) {
        link->readerQueue().sync([] {});
        std::this_thread::yield();
    }
    ASSERT_TRUE(platform::mainQueue().core().hasPosted());
    // Drains the link's queue once more, so a chunk sent too early would already be on its way.
    link->readerQueue().sync([] {});
    EXPECT_EQ(reader.commands().size(), 2u) << "the update's queue is still waiting";
    EXPECT_EQ(outcome->progress.size(), 1u);

    // Running the main queue delivers the waiting completion, and the other two chunks follow.
    ASSERT_TRUE(finished());
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(chunksReceived().size(), 3u);
}
