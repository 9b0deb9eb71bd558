/*
 * Exercises the manager and the smart-card adapter against an emulated audio reader in a simulated
 * jack, from plug-in and identification to card reads and firmware updates. The manager is built
 * on the same driver that some tests hand straight to the adapter, so both act on one emulated
 * reader. A test starts an operation, records its callbacks in locals and then pumps with
 * playUntil, because an answer needs the jack, the background queue and the main queue to take
 * turns. What the emulated reader answers is set through its contents before the operation starts.
 */
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/tests/FirmwareFileMaker.h"
#include "payment/checkout/AudioSmartCardReaderAdapter.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/ui/IdleTimer.h"
#include "tools/audio-reader-sim/tests/PoweredReaderFixture.h"

#include <algorithm>
#include <cmath>

namespace payment {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

// The manager of a merchant with the audio smart-card reader, the emulated reader in the jack.
struct ReaderManagerAudioReader : ascsim::PoweredReaderFixture, testing::ManagerEnvironment {
    // The driver and the session go into the environment before makeManager, because the manager
    // is built from that environment. The reader mask names the Datecs reader alone, so the tests
    // deal with no other kind.
    ReaderManagerAudioReader() {
        auto made = environment();
        made.audioReader = driver;
        made.audioSession = &session;
        makeManager(made);
        manager->setSupportedReadersMask(ZUDReaderMaskDatecs);
        // Past the settle time after the plug-in.
        loop.advance(std::chrono::seconds(2));
    }

    // Plays the jack while the reader's background work runs, hop after hop, until `answered`:
    // each hop goes to the background queue from an answer on the main queue.
    bool playUntil(const std::function<bool()>& answered) {
        // The condition is tested before each hop, so one that already holds costs no hop. The
        // limit of 16 ends the wait for an answer that does not come, and a condition that stays
        // false makes this a plain drain of 16 hops.
        for (int hop = 0; hop < 16 && !answered(); ++hop) {
            run([] {
                // An empty block is enough here: sync returns once the block has run on the
                // background queue, and that is the wait this hop needs.
                platform::globalQueue().sync([] {});
                return true;
            });
            // This comes after the background wait, since it delivers the answers which that work
            // posted to the main queue. Such an answer may queue further background work, which
            // the next hop picks up.
            loop.runPending();
        }
        // Asked once more because the loop can also end by its count: an answer that arrives in
        // the sixteenth hop still counts as one.
        return answered();
    }

    // Takes a copy of the contents, changes the relay reply and hands the whole back, so the
    // identity, the cards and the firmware record stay as they were. It must be called before the
    // request that is to receive the reply.
    void setRelayReply(Bytes reply) {
        auto contents = jack.reader().contents();
        contents.emv.relayReply = std::move(reply);
        jack.reader().setContents(contents);
    }

    // What one answer of the manager's request carried.
    struct Reply {
        // Tells an answer from the defaults: a refusal with code 0 and no data would otherwise
        // look the same as no answer.
        bool done = false;
        bool success = false;
        long code = 0;
        std::optional<Bytes> message;
        std::optional<Bytes> payload;
    };
    Reply request(const Bytes& message) {
        Reply reply;
        manager->sendRequestToReader(message, 1.0,
                                     [&](bool success, long code, std::optional<Bytes> answer,
                                         std::optional<Bytes> payload) {
                                         reply = {true, success, code, answer, payload};
                                     });
        // EXPECT is used because googletest's ASSERT macros need a function that returns void. A
        // request without an answer fails here and returns a reply whose done is still false.
        EXPECT_TRUE(playUntil([&] { return reply.done; }));
        return reply;
    }
};

TEST_F(ReaderManagerAudioReader, ProtectedModeThenTheGatewaysMessagesReachTheReader) {
    std::optional<bool> entered;
    std::optional<Bytes> record;
    std::optional<std::string> serial;
    manager->enterProtectedModeWithCompletionBlock(
        [&](bool success, std::optional<Bytes> session, std::optional<std::string> number) {
            EXPECT_TRUE(platform::mainQueue().isCurrent());
            entered = success;
            record = std::move(session);
            serial = std::move(number);
        });
    // ASSERT stops the test here if no answer came, since the lines below read what the completion
    // stored.
    ASSERT_TRUE(playUntil([&] { return entered.has_value(); }));
    EXPECT_EQ(entered, true);
    EXPECT_EQ(serial, "12345");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->size(), 282u);
    // Bytes 2 to 6 of the record carry the serial number as text, the same five characters that
    // the completion gave as a string.
    EXPECT_EQ(Bytes(record->begin() + 2, record->begin() + 7), platform::bytesOf("12345"));

    // The request's second byte is its length: 03, then the three bytes 01 02 03. The answer is
    // built alike, so the one-byte reply CC comes back as 00 01 CC. Code 100 goes with success,
    // and a relayed message brings no separate payload.
    setRelayReply(bytesFromHex("CC"));
    const Reply relayed = request(bytesFromHex("40 03 01 02 03"));
    EXPECT_TRUE(relayed.success);
    EXPECT_EQ(relayed.code, 100);
    EXPECT_EQ(relayed.message, bytesFromHex("00 01 CC"));
    EXPECT_FALSE(relayed.payload);

    // Too short for its own length field: refused with the reader's status, no reply.
    const Reply refused = request(bytesFromHex("40 05 01"));
    // The length byte says 5 and a single byte follows. The relay reply CC is still set at this
    // point, so the missing message shows that the refusal did not pick it up.
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.code, 12);
    EXPECT_FALSE(refused.message);
}

// With the microphone allowed, starting the session makes the manager the driver's delegate,
// which hears the reader that is plugged in and identifies it.
TEST_F(ReaderManagerAudioReader, StartingTheSessionAttachesThePluggedReader) {
    // The ident has to be in place before the session starts, because the identification that
    // follows reads it from the reader.
    auto contents = jack.reader().contents();
    contents.ident = "DATECS Audio-SCR";
    jack.reader().setContents(contents);
    manager->startAudioSession();
    loop.runPending();
    EXPECT_TRUE(manager->didStartAudioSession());
    EXPECT_TRUE(manager->didAllowMicrophoneUsage());
    EXPECT_NE(driver->delegate(), plugs) << "the manager hears the plug events now";
    // An intermediate state: the reader is known to be there, but it has not answered yet. The
    // type changes after the loop is advanced and the background work has run.
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeDeterminingReader);
    loop.advance(std::chrono::milliseconds(400));
    // Waits for the type to leave the determining state and not for the expected type, so that a
    // wrong identification fails in the comparison below, which prints the value.
    ASSERT_TRUE(playUntil(
        [&] { return manager->readerType() != ZUDReaderManagerReaderTypeDeterminingReader; }));
    EXPECT_EQ(manager->readerType(), ZUDReaderManagerReaderTypeAudioSCR_A);
    ASSERT_TRUE(manager->currentReader());
    EXPECT_EQ(manager->currentReader()->serialNumber(), "12345");
}

// No step of the test switches the reader on: the adapter powers it for the question and switches
// it off again, which the last check confirms through the driver. Both optionals are looked at,
// because the one completion reports success as well as failure.
TEST_F(ReaderManagerAudioReader, TheAdapterReadsDeviceInformationOfAReaderThatIsOff) {
    bool answered = false;
    std::optional<ASCDeviceInfo> information;
    std::optional<platform::Error> failure;
    AudioSmartCardReaderAdapter::getDeviceInfoWithCompletionBlock(
        *driver, [&](std::optional<ASCDeviceInfo> info, std::optional<platform::Error> error) {
            EXPECT_TRUE(platform::mainQueue().isCurrent());
            answered = true;
            information = std::move(info);
            failure = std::move(error);
        });
    ASSERT_TRUE(playUntil([&] { return answered; }));
    EXPECT_FALSE(failure);
    ASSERT_TRUE(information);
    EXPECT_EQ(information->ident, "SCR-A audio reader");
    EXPECT_EQ(information->firmwareVersion, 1931);
    EXPECT_EQ(information->serialNumber, "12345");
    EXPECT_FALSE(driver->isPoweredOn()) << "powered off again";
}

// The three callbacks write into one list, so the comparison checks their order as well as their
// values. The 5 passed in as the encryption returns as the second number of the card answer, which
// gives "card 100 5" between "on 100" and "off 100".
TEST_F(ReaderManagerAudioReader, TheAdapterReadsACardFromPowerOnToPowerOff) {
    std::vector<std::string> heard;
    std::optional<Bytes> cardData;
    std::optional<ASCMaskedCardDictionary> card;
    AudioSmartCardReaderAdapter::readCardUsingEncryption(
        *driver, 5, [&](int status) { heard.push_back("on " + std::to_string(status)); },
        [&](int status, int encryption, std::optional<Bytes> data,
            std::optional<ASCMaskedCardDictionary> information) {
            heard.push_back("card " + std::to_string(status) + " " + std::to_string(encryption));
            cardData = std::move(data);
            card = std::move(information);
        },
        [&](int status) { heard.push_back("off " + std::to_string(status)); });
    // Waiting for the third entry covers the power-off too. Stopping at the card answer would
    // leave the reader's state at the end undecided.
    ASSERT_TRUE(playUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"on 100", "card 100 5", "off 100"}));
    const Bytes reply = *jack.reader().contents().cards.financialReply;
    ASSERT_TRUE(cardData);
    // The data handed to the caller is 256 bytes longer than the reply the emulated reader holds,
    // so the expected size is worked out from that reply and follows it if the fixture's card
    // changes.
    EXPECT_EQ(cardData->size(), 256 + reply.size());
    EXPECT_TRUE(card);
    EXPECT_FALSE(driver->isPoweredOn());
}

// A reader pulled while it waits for the card: its power-off cannot be answered, so the caller
// hears of it at once.
TEST_F(ReaderManagerAudioReader, AReaderPulledDuringTheReadEndsItWithoutWaitingForPowerOff) {
    std::vector<std::string> heard;
    AudioSmartCardReaderAdapter::readCardUsingEncryption(
        *driver, 5,
        [&](int status) {
            // The power-on is recorded before the plug is pulled, so an answer that the pull sets
            // off cannot get ahead of it in the list. Pulling here, after a successful power-on,
            // makes the card read the step that fails: it and the power-off both report -2.
            heard.push_back("on " + std::to_string(status));
            jack.unplug();
        },
        [&](int status, int encryption, auto, auto) {
            heard.push_back("card " + std::to_string(status) + " " + std::to_string(encryption));
        },
        [&](int status) { heard.push_back("off " + std::to_string(status)); });
    ASSERT_TRUE(playUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"on 100", "card -2 5", "off -2"}));
    jack.plug();
}

// With the plug out from the start, the power-on callback is the one that reports the failure, and
// the card and power-off callbacks must stay silent.
TEST_F(ReaderManagerAudioReader, AFailedPowerOnEndsTheCardReadAfterItsAnswer) {
    jack.unplug();
    std::vector<std::string> heard;
    AudioSmartCardReaderAdapter::readCardUsingEncryption(
        *driver, 5, [&](int status) { heard.push_back("on " + std::to_string(status)); },
        [&](int, int, auto, auto) { heard.push_back("card"); },
        [&](int) { heard.push_back("off"); });
    ASSERT_TRUE(playUntil([&] { return !heard.empty(); }));
    // The condition is never true, so this runs the full 16 hops and gives a late card or
    // power-off callback time to show up before the entries are counted. The result is ignored
    // because it is false by design.
    playUntil([] { return false; });
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0], "on 100");
    jack.plug();
}

TEST_F(ReaderManagerAudioReader, AFirmwareUpdateReportsTimeLeftAndStopsWhenTheCallerSaysSo) {
    // The update asks the manager for a plugged Datecs reader, and in this fixture no session has
    // been started to identify one, so the type is set by hand.
    manager->setReaderType(ZUDReaderManagerReaderTypeAudioSCR_A);
    ASSERT_TRUE(manager->anyDatecsReaderIsPluggedIn());
    std::vector<std::pair<float, double>> reports;
    std::optional<bool> updated;
    std::optional<platform::Error> failure;
    manager->updateDatecsReaderWithFirmware(
        test::firmwareFile({1, 3, 9, 1}, "SCR-A", 176, 300),
        [&](bool* stop, float progress, double secondsLeft) {
            reports.emplace_back(progress, secondsLeft);
            // Stop once the first block went out.
            *stop = progress > 0.0f;
        },
        [&](bool success, std::optional<platform::Error> error) {
            updated = success;
            failure = std::move(error);
        });
    ASSERT_TRUE(playUntil([&] { return updated.has_value(); }));
    EXPECT_EQ(updated, false);
    ASSERT_TRUE(failure);
    // A stop by the caller comes back as a failure with a code of its own, so that the caller can
    // tell it from an update that went wrong.
    EXPECT_EQ(failure->code, AudioSmartCardReader::kFirmwareUpdateStopped);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports[0].first, 0.0f);
    EXPECT_TRUE(std::isinf(reports[0].second)) << "no pace before any block";
    // The exact comparison works because 0.25 has an exact float value. This report follows the
    // first blockwise progress, so it is the first with a pace from which a finite time left can
    // be worked out.
    const auto paced = std::find_if(reports.begin(), reports.end(),
                                    [](const auto& report) { return report.first == 0.25f; });
    ASSERT_NE(paced, reports.end());
    EXPECT_TRUE(std::isfinite(paced->second));
    EXPECT_GT(paced->second, 0.0);
    EXPECT_LT(jack.reader().contents().firmware.blocks.size(), 3u);
    EXPECT_EQ(jack.reader().contents().firmware.ends, 0) << "a stopped update sends no end";
}

// The update holds the idle timer from its header to the reader's power-off and gives it back
// as it found it, whether the update worked, was stopped or lost the reader.
TEST_F(ReaderManagerAudioReader, AFirmwareUpdateHoldsTheIdleTimerUntilItEndsHoweverItEnds) {
    using platform::ui::IdleTimer;
    enum class End { Complete, Stopped, ReaderPulled };
    const struct {
        const char* name;
        End end;
        bool heldBefore;
    } cases[] = {
        {"complete", End::Complete, false},
        {"stopped by the caller", End::Stopped, false},
        {"the reader pulled", End::ReaderPulled, false},
        {"complete while the walkthrough holds the timer", End::Complete, true},
    };
    manager->setReaderType(ZUDReaderManagerReaderTypeAudioSCR_A);
    bool pulled = false;
    // The cases share one manager and one jack, so each round has to begin with a plugged reader
    // and a known timer state, whatever the round before it did.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A reader pulled in the previous round is plugged in again and given the same two seconds
        // to settle as in the constructor.
        if (pulled) {
            jack.plug();
            loop.advance(std::chrono::seconds(2));
            pulled = false;
        }
        ASSERT_TRUE(manager->anyDatecsReaderIsPluggedIn());
        // Set before the update starts, because this is the state the update finds and has to
        // restore.
        IdleTimer::setIdleTimerDisabled(c.heldBefore);
        // Takes one entry for each progress report and a last one from the completion, which gives
        // the timer's state over the course of the update.
        std::vector<bool> held;
        std::optional<bool> updated;
        manager->updateDatecsReaderWithFirmware(
            test::firmwareFile({1, 3, 9, 1}, "SCR-A", 176, 300),
            [&](bool* stop, float progress, double) {
                held.push_back(IdleTimer::isIdleTimerDisabled());
                *stop = c.end == End::Stopped && progress > 0.0f;
                if (c.end == End::ReaderPulled && progress > 0.0f && !pulled) {
                    // Set before the unplug, so that a report set off by the pull does not pull a
                    // second time.
                    pulled = true;
                    jack.unplug();
                }
            },
            [&](bool success, std::optional<platform::Error>) {
                held.push_back(IdleTimer::isIdleTimerDisabled());
                updated = success;
            });
        ASSERT_TRUE(playUntil([&] { return updated.has_value(); }));
        EXPECT_EQ(updated, c.end == End::Complete);
        // The last report (the end) and the completion come after the release.
        ASSERT_GE(held.size(), 4u);
        // With the least allowed size of 4, entries 0 and 1 must be true and entries 2 and 3 must
        // equal heldBefore. In the case that starts with the timer held, this makes the whole list
        // true: the update must not release a hold that it did not take.
        EXPECT_EQ(std::count(held.begin(), held.end() - 2, true),
                  static_cast<long>(held.size() - 2));
        EXPECT_EQ(held[held.size() - 2], c.heldBefore);
        EXPECT_EQ(held.back(), c.heldBefore);
        EXPECT_EQ(IdleTimer::isIdleTimerDisabled(), c.heldBefore);
    }
    // The timer's state is static and outlives the fixture, so the last case's hold must not reach
    // the next test.
    IdleTimer::setIdleTimerDisabled(false);
}

// The first round has a file but no reader type that counts as plugged in, the second has the type
// but no file, so each refusal has one cause.
TEST_F(ReaderManagerAudioReader, WithoutAPluggedReaderOrAFileTheUpdateAnswersNoAtOnce) {
    for (const bool plugged : {false, true}) {
        if (plugged) {
            manager->setReaderType(ZUDReaderManagerReaderTypeAudioSCR_B);
        }
        std::optional<bool> updated;
        // Starts with an error in it, so that the later check proves the completion ran with no
        // error and did not just leave the variable alone.
        std::optional<platform::Error> failure{platform::Error("x", 1)};
        manager->updateDatecsReaderWithFirmware(
            plugged ? std::nullopt : std::optional<Bytes>(Bytes{1, 2, 3}), nullptr,
            [&](bool success, std::optional<platform::Error> error) {
                EXPECT_TRUE(platform::mainQueue().isCurrent());
                updated = success;
                failure = std::move(error);
            });
        // The answer is posted to the main queue and not given inside the call. One run of the
        // pending work then delivers it, with no jack or background work involved.
        EXPECT_FALSE(updated);
        loop.runPending();
        EXPECT_EQ(updated, false);
        EXPECT_FALSE(failure);
    }
}

} // namespace
} // namespace payment
