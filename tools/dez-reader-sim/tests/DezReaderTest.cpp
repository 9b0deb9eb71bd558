/*
 * Checks the simulated reader without a socket: bytes go into receive(), and the transmissions
 * that come out are compared with the expected frames. requestFrame() builds what a host would
 * send and framesOf() cuts the reader's output, both with the host's own KLV classes, so the two
 * sides are tested against each other. Fixed hex frames check the acknowledgements independently
 * of those classes. Later tests set knobs that make the reader ignore, refuse, corrupt, hold,
 * split or delay, and look at both its output and its record of received frames.
 */
#include "tools/dez-reader-sim/DezReader.h"

#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"
#include "payment/ReaderManager/PinPlusReader/KLVFrameCutter.h"
#include "payment/ReaderManager/PinPlusReader/KLVFramedCommand.h"

#include <gtest/gtest.h>

using namespace dezsim;
using platform::Bytes;
using platform::bytesFromHex;
using platform::hexString;

namespace {

Bytes requestFrame(const Bytes& payload, uint8_t sequenceNumber) {
    auto command = payment::KLVCommand::commandWithPayload(
        std::make_shared<payment::KLVCommandPayloadRequest>(payload, false));
    command->setSequenceNumber(sequenceNumber);
    return *payment::KLVFramedCommand::commandWithDataIncludingHeader(command)->framedData();
}

// Drops piece boundaries and delays, so that output split in different ways can be compared byte
// for byte.
Bytes joined(const std::vector<Transmission>& out) {
    Bytes all;
    for (const Transmission& t : out) {
        all.insert(all.end(), t.bytes.begin(), t.bytes.end());
    }
    return all;
}

// The frames the reader sent, as the host cuts them.
std::vector<std::shared_ptr<payment::KLVFramedCommand>>
framesOf(const std::vector<Transmission>& out) {
    payment::KLVFrameCutter cutter;
    cutter.append(joined(out));
    std::vector<std::shared_ptr<payment::KLVFramedCommand>> frames;
    while (auto frame = cutter.takeFrame()) {
        frames.push_back(frame);
    }
    // Bytes left in the cutter would otherwise go unnoticed, as the caller sees whole frames only.
    EXPECT_EQ(cutter.bufferedByteCount(), 0u);
    return frames;
}

// Dereferences command() unchecked, so a test that expects damaged frames asks isValid() first.
Bytes payloadOf(const payment::KLVFramedCommand& frame) {
    return frame.command()->payloadData()->payloadData();
}

// The answer's payload after the acknowledgement, which must be the first frame.
Bytes answerPayload(const std::vector<Transmission>& out, uint8_t sequenceNumber) {
    auto frames = framesOf(out);
    if (frames.size() != 2) {
        // A fatal ASSERT needs a function returning void, and going on would index a missing
        // frame, so the failure is added by hand and an empty payload returned.
        ADD_FAILURE() << "frames: " << frames.size() << " in " << hexString(joined(out));
        return {};
    }
    EXPECT_EQ(hexString(payloadOf(*frames[0])), "80 01 00 00");
    EXPECT_EQ(frames[0]->command()->sequenceNumber(), sequenceNumber);
    EXPECT_TRUE(frames[1]->isValid());
    EXPECT_EQ(frames[1]->command()->sequenceNumber(), sequenceNumber);
    return payloadOf(*frames[1]);
}

// Number 5, payload 80 01 with status 00 00, two check bytes and the end byte. The negative form
// below differs in its status, FF F8, and so in its check bytes.
const char* const kAck5 = "02 00 04 05 80 01 00 00 CF FE 03";
const char* const kNack5 = "02 00 04 05 80 01 FF F8 A2 16 03";

} // namespace

TEST(DezReader, AcknowledgesWithTheCommandsNumberAndAnswers) {
    DezReader reader;
    auto out = reader.receive(requestFrame(bytesFromHex("01 01 CC"), 5));
    auto frames = framesOf(out);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(hexString(*frames[0]->framedData()), hexString(bytesFromHex(kAck5)));
    EXPECT_EQ(hexString(payloadOf(*frames[1])), "01 01 00 00 CC 01 55");
    EXPECT_EQ(frames[1]->command()->sequenceNumber(), 5);
}

TEST(DezReader, TakesTheDeviceInformationRequestOfTheWireExample) {
    DezReader reader;
    auto frames = framesOf(reader.receive(bytesFromHex("02 00 03 01 01 01 CC 84 A7 03")));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(hexString(payloadOf(*frames[1])), "01 01 00 00 CC 01 55");
}

TEST(DezReader, AnswersEachCommandWithItsPayload) {
    struct Case {
        const char* request;
        const char* answer;
    };
    // Answers open with the request's module and command and a two-byte status. 01 FE returns as
    // many bytes as its count asks, repeating the given pattern: count 5 with AB CD gives AB CD AB
    // CD AB, and no pattern gives zeros. Status FF 01 meets malformed input, such as C1 announcing
    // 4 bytes with 3 present, or a text length of 6 with 5 bytes left. FF 02 meets a module or
    // command the reader does not serve. Without a card 01 05 fails with FF E0, while 01 04
    // succeeds.
    const Case cases[] = {
        {"01 01 C1 CE CA", "01 01 00 00 C1 04 02 05 00 11 CE 04 01 04 02 00 CA 02 00 04"},
        {"01 01 AA", "01 01 00 00"},
        {"01 FE 00 05 AB CD", "01 FE 00 00 AB CD AB CD AB"},
        {"01 FE 00 02", "01 FE 00 00 00 00"},
        {"01 FE 00", "01 FE FF 01"},
        {"01 10 E1 06 C1 04 00 60 21 60", "01 10 00 00"},
        {"01 10 E1 00", "01 10 00 00"},
        {"01 10 E1 06 C1 04 00 60 21", "01 10 FF 01"},
        {"01 10 E1 04 C2 02 00 01", "01 10 FF 01"},
        {"01 0B 00 00 00 01 00 01 00 FF 00", "01 0B 00 00"},
        {"01 0B 03 01 01 01 00 06 48 65 6C 6C 6F", "01 0B FF 01"},
        {"01 0B 03 01 01 01 00 09 48 65 6C 6C 6F 00 FF 00", "01 0B FF 01"},
        {"01 0B 03 01 01 00 00", "01 0B FF 01"},
        {"01 05", "01 05 FF E0 00 00"},
        {"01 04", "01 04 00 00 00 00"},
        {"01 0E", "01 0E 00 00"},
        {"02 08 AA BB", "02 08 00 00"},
        {"01 63", "01 63 FF 02"},
        {"07 01", "07 01 FF 02"},
    };
    for (const Case& c : cases) {
        // A new reader for each case, so that nothing an earlier command set or recorded carries
        // over.
        DezReader reader;
        EXPECT_EQ(
            hexString(answerPayload(reader.receive(requestFrame(bytesFromHex(c.request), 9)), 9)),
            hexString(bytesFromHex(c.answer)))
            << c.request;
    }
}

TEST(DezReader, RefusesAnAnswerTooLongForAFrameAndLeavesCommandZeroUnanswered) {
    DezReader reader;
    // 4 bytes of module, command and status leave 16379 for the result.
    auto fits = answerPayload(reader.receive(requestFrame({0x01, 0xFE, 0x3F, 0xFB}, 1)), 1);
    // The count 3F FB is 16379; with the 4 bytes before the result the payload is 16383, or 3FFF.
    // One more, 3F FC, would make 16384 and is refused with FF 01.
    EXPECT_EQ(fits.size(), 0x3FFFu);
    EXPECT_EQ(
        hexString(answerPayload(reader.receive(requestFrame({0x01, 0xFE, 0x3F, 0xFC}, 2)), 2)),
        "01 FE FF 01");
    auto frames = framesOf(reader.receive(requestFrame({0x01, 0x00}, 3)));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(hexString(payloadOf(*frames[0])), "80 01 00 00");
}

TEST(DezReader, KeepsWhatTheHostSetAndReportsTheCard) {
    DezReader reader;
    // E1 0C holds two 6-byte C1 entries, each with a 4-byte value, high byte first: 00 60 21 60 is
    // 6300000 and 00 00 00 20 is 32.
    reader.receive(
        requestFrame(bytesFromHex("01 10 E1 0C C1 04 00 60 21 60 C1 04 00 00 00 20"), 1));
    // After 01 0B, the first byte, 03, is the display time and the fourth, 02, the number of
    // lines. Each line has its own length, here 00 06 for five letters and a closing zero.
    reader.receive(requestFrame(bytesFromHex("01 0B 03 01 01 02 00 06 48 65 6C 6C 6F 00 FF 00 "
                                             "00 06 57 6F 72 6C 64 00 FF 09"),
                                2));
    // This is a copy: changing its card has no effect on the reader until setDevice() hands it
    // back.
    DezDevice device = reader.device();
    EXPECT_EQ(device.communicationParameters, (std::vector<uint32_t>{6300000, 32}));
    EXPECT_EQ(device.displayedLines, (std::vector<std::string>{"Hello", "World"}));
    EXPECT_EQ(device.displaySeconds, 3);

    device.card = Card::Chip;
    reader.setDevice(device);
    EXPECT_EQ(hexString(answerPayload(reader.receive(requestFrame({0x01, 0x04}, 3)), 3)),
              "01 04 00 00 43 00");
    EXPECT_EQ(hexString(answerPayload(reader.receive(requestFrame({0x01, 0x05}, 4)), 4)),
              "01 05 00 00 43 00");
    device.card = Card::MagneticStripe;
    reader.setDevice(device);
    EXPECT_EQ(hexString(answerPayload(reader.receive(requestFrame({0x01, 0x05}, 5)), 5)),
              "01 05 00 00 80 00");
}

TEST(DezReader, CutsFramesFromAnyChunking) {
    Bytes stream = requestFrame({0x01, 0x01, 0xCC}, 1);
    Bytes second = requestFrame({0x01, 0x0E}, 2);
    stream.insert(stream.end(), second.begin(), second.end());
    DezReader whole;
    Bytes expected = joined(whole.receive(stream));

    // Fed one byte at a time, the reader has to keep a partial frame between calls; its joined
    // replies must equal those for the whole stream.
    DezReader byByte;
    Bytes got;
    for (uint8_t b : stream) {
        Bytes part = joined(byByte.receive({b}));
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(hexString(got), hexString(expected));
    ASSERT_EQ(byByte.commands().size(), 2u);
    EXPECT_EQ(byByte.commands()[1].sequenceNumber, 2);
}

TEST(DezReader, RecordsResendsAndAnswersThemAsBefore) {
    DezReader reader;
    Bytes command = requestFrame({0x01, 0x01, 0xCC}, 7);
    Bytes first = joined(reader.receive(command));
    // The same frame with the same number counts as a resend. It is recorded and answered a second
    // time rather than dropped, so a host that missed the reply still gets it.
    Bytes again = joined(reader.receive(command));
    EXPECT_EQ(hexString(again), hexString(first));
    auto commands = reader.commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_FALSE(commands[0].resend);
    EXPECT_TRUE(commands[1].resend);
    EXPECT_EQ(commands[1].sequenceNumber, 7);
    EXPECT_EQ(commands[1].moduleID, 1);
    EXPECT_EQ(commands[1].commandID, 1);
}

TEST(DezReader, ReportsDamagedFramesLostAndDropsNoise) {
    DezReader reader;
    Bytes damaged = requestFrame({0x01, 0x0E}, 5);
    // Flips one bit of the last check byte. Start, length and end stay intact, so the frame is
    // still cut and its number 5 can go into the negative acknowledgement.
    damaged[damaged.size() - 2] ^= 0x01;
    EXPECT_EQ(hexString(joined(reader.receive(damaged))), hexString(bytesFromHex(kNack5)));
    // Noise gets no reply, yet the two bytes land in the record as one Invalid entry.
    EXPECT_TRUE(reader.receive(bytesFromHex("FF FF")).empty());
    auto record = reader.received();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].kind, ReceivedFrame::Kind::Invalid);
    EXPECT_EQ(record[0].sequenceNumber, 5);
    EXPECT_EQ(record[1].kind, ReceivedFrame::Kind::Invalid);
    EXPECT_TRUE(reader.commands().empty());
}

TEST(DezReader, SendsItsAnswerAgainOnANegativeAcknowledgement) {
    DezReader reader;
    DezReaderKnobs knobs;
    // One corrupted answer uses up the knob, so the repeat after the negative acknowledgement
    // comes out intact.
    knobs.corruptAnswers = 1;
    reader.setKnobs(knobs);
    auto frames = framesOf(reader.receive(requestFrame({0x01, 0x01, 0xCC}, 5)));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0]->isValid());
    EXPECT_FALSE(frames[1]->hasValidCRC());

    auto again = framesOf(reader.receive(bytesFromHex(kNack5)));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0]->isValid());
    EXPECT_EQ(hexString(payloadOf(*again[0])), "01 01 00 00 CC 01 55");
    // A NACK for another number has no answer to repeat.
    EXPECT_TRUE(reader.receive(requestFrame({0x80, 0x01, 0xFF, 0xF8}, 6)).empty());
    EXPECT_EQ(reader.received()[1].kind, ReceivedFrame::Kind::NegativeAcknowledgement);
}

TEST(DezReader, KnobsWithholdRefuseAndCorrupt) {
    struct Case {
        const char* name;
        DezReaderKnobs knobs;
        const char* expected; // per frame: A acknowledgement, N negative one, R answer, x corrupt
    };
    auto knobs = [](auto set) {
        DezReaderKnobs k;
        set(k);
        return k;
    };
    const Case cases[] = {
        {"plain", {}, "AR"},
        {"ignore", knobs([](auto& k) { k.ignoreCommands = 1; }), ""},
        {"refuse", knobs([](auto& k) { k.refuseCommands = kAlways; }), "N"},
        {"no ack", knobs([](auto& k) { k.dropAcknowledgements = 1; }), "R"},
        {"corrupt ack", knobs([](auto& k) { k.corruptAcknowledgements = 1; }), "xR"},
        {"corrupt answer", knobs([](auto& k) { k.corruptAnswers = kAlways; }), "Ax"},
    };
    for (const Case& c : cases) {
        DezReader reader;
        reader.setKnobs(c.knobs);
        std::string got;
        for (const auto& frame : framesOf(reader.receive(requestFrame({0x01, 0x0E}, 3)))) {
            // A damaged frame is marked x before its payload is looked at, so the empty substitute
            // is not indexed. In a valid one, first byte 80 means an acknowledgement, and the
            // third byte tells a positive one (00) from a negative one (FF).
            auto payload = frame->isValid() ? payloadOf(*frame) : Bytes{};
            got += !frame->isValid()    ? 'x'
                   : payload[0] != 0x80 ? 'R'
                   : payload[2] == 0x00 ? 'A'
                                        : 'N';
        }
        EXPECT_EQ(got, c.expected) << c.name;
        // The command is recorded even where the reader ignored or refused it.
        EXPECT_EQ(reader.commands().size(), 1u) << c.name;
    }
}

TEST(DezReader, CountedKnobsWearOff) {
    DezReader reader;
    DezReaderKnobs knobs;
    knobs.ignoreCommands = 2;
    reader.setKnobs(knobs);
    EXPECT_TRUE(reader.receive(requestFrame({0x01, 0x0E}, 1)).empty());
    EXPECT_TRUE(reader.receive(requestFrame({0x01, 0x0E}, 1)).empty());
    // The two ignored commands took the knob from 2 to 0, so the third gets both acknowledgement
    // and answer.
    EXPECT_EQ(framesOf(reader.receive(requestFrame({0x01, 0x0E}, 1))).size(), 2u);
    EXPECT_EQ(reader.knobs().ignoreCommands, 0);
}

TEST(DezReader, HoldsSplitsAndDelaysAnswers) {
    DezReader reader;
    DezReaderKnobs knobs;
    knobs.holdAnswers = true;
    knobs.pieceSize = 4;
    knobs.answerDelay = std::chrono::milliseconds(250);
    reader.setKnobs(knobs);
    auto out = reader.receive(requestFrame({0x01, 0x01, 0xCC}, 5));
    EXPECT_EQ(hexString(joined(out)), hexString(bytesFromHex(kAck5)));
    // The 11 acknowledgement bytes go out as 4 + 4 + 3; the held answer adds nothing yet.
    ASSERT_EQ(out.size(), 3u);
    for (const Transmission& t : out) {
        EXPECT_LE(t.bytes.size(), 4u);
        EXPECT_EQ(t.delay.count(), 0);
    }

    auto held = reader.releaseHeld();
    auto frames = framesOf(held);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(hexString(payloadOf(*frames[0])), "01 01 00 00 CC 01 55");
    EXPECT_TRUE(reader.releaseHeld().empty());

    knobs.holdAnswers = false;
    reader.setKnobs(knobs);
    out = reader.receive(requestFrame({0x01, 0x0E}, 6));
    // Acknowledgement and answer are 11 bytes each, so pieces 0 to 2 belong to the first and 3 to
    // 5 to the second. The delay sits on piece 3, where the answer starts, and is not repeated on
    // piece 4.
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].delay.count(), 0);
    EXPECT_EQ(out[3].delay.count(), 250);
    EXPECT_EQ(out[4].delay.count(), 0);
}

TEST(DezReader, AnAsleepReaderRecordsButAnswersOnlyOnceWoken) {
    DezReader reader;
    reader.setAsleep(true);
    Bytes command = requestFrame({0x01, 0x0E}, 4);
    EXPECT_TRUE(reader.receive(command).empty());
    EXPECT_EQ(reader.commands().size(), 1u);
    EXPECT_TRUE(reader.wake());
    EXPECT_FALSE(reader.isAsleep());
    EXPECT_EQ(framesOf(reader.receive(command)).size(), 2u);
    // The command that came during sleep was recorded, so the same one after waking counts as a
    // resend.
    EXPECT_TRUE(reader.commands()[1].resend);
}

TEST(DezReader, SendsUnsolicitedAndGivenFrames) {
    DezReader reader;
    auto frames = framesOf(reader.unsolicited(7));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0]->isValid());
    EXPECT_EQ(hexString(payloadOf(*frames[0])), "81 01 07");

    frames = framesOf(reader.frame({0x80, 0x00}, 42));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->command()->sequenceNumber(), 42);
    EXPECT_EQ(hexString(payloadOf(*frames[0])), "80 00");
}

TEST(DezReader, AnswersAProtectedCommandWithAProtectedMessage) {
    DezReader reader;
    // Header word with the protected flag, number 8, random value, payload, four trailing bytes.
    Bytes body = bytesFromHex("80 03 08 5A AA BB CC 01 02 03 04");
    // The word 80 03 is the flag in the top bit plus the payload length 3, which makes AA BB CC
    // the payload. The number 8 stands in the body itself, and the reply must repeat it.
    auto command = payment::KLVCommand::commandWithData(body, 0);
    auto out = reader.receive(
        *payment::KLVFramedCommand::commandWithDataIncludingHeader(command)->framedData());
    auto frames = framesOf(out);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[1]->isValid());
    EXPECT_TRUE(frames[1]->command()->isProtected());
    EXPECT_EQ(frames[1]->command()->sequenceNumber(), 8);
    ASSERT_EQ(reader.commands().size(), 1u);
    EXPECT_TRUE(reader.commands()[0].isProtected);
}
