/*
 * Checks the driver's contactless calls against the simulated controller, from raw packets and
 * card detection to FeliCa blocks, display tags and argument errors. Detection is started with
 * rfInit(), a card arrives, and its notification is passed to the library, which identifies the
 * card and keeps a record of it under a slot. Later calls name that slot, and their effect is
 * checked on the tag, the controller or the reader's command record. The controller and the tag
 * are shared objects, so the tests see and change the same state the driver talks to.
 */
#include "payment/AudioReaderSDK/contactless/RC663Link.h"
#include "platform/ui/Image.h"
#include "tools/audio-reader-sim/SimulatedDisplayTag.h"
#include "tools/audio-reader-sim/SimulatedIso14443ACard.h"
#include "tools/audio-reader-sim/tests/DriverFixture.h"

#include <gmock/gmock.h>

namespace ascsim {
namespace {

using platform::Bytes;
using platform::bytesFromHex;

constexpr std::array<uint8_t, 8> kIdm{0x01, 0x2E, 0x4C, 0x11, 0x22, 0x33, 0x44, 0x55};
// Two technologies in one mask: 0x04 is FeliCa, the bit left alone when the removal watch looks
// for such a tag, and 0x01 is type A.
constexpr int kFelicaAndA = 0x05;

struct ContactlessWithSimulatedReader : DriverFixture {
    // The command record is not cleared here, so it still holds the power-on. Tests therefore look
    // at the last command or compare counts.
    ContactlessWithSimulatedReader() {
        loop.advance(std::chrono::seconds(2));
        EXPECT_TRUE(run([this] { return driver->powerOn(); }).ok());
    }

    // The card enters the field of a detecting controller, whose notification reaches the
    // library as the reader's controller data does; a card's identification talks to it again.
    void arrives(std::shared_ptr<SimulatedRfCard> card) {
        const auto notification = controller->cardArrives(std::move(card));
        // Stops before the notification is read below if the controller reported nothing. It
        // leaves this helper only; the calling test goes on.
        ASSERT_TRUE(notification.has_value());
        run([&] {
            payment::rc663DataAvailable(notification->data(),
                                        static_cast<int>(notification->size()));
            return 0;
        });
    }

    // Detection started and a display tag detected: its slot, the first after a start.
    int tagDetected() {
        // Detection must be running before the tag enters the field, or there is no notification
        // to pass on.
        EXPECT_TRUE(run([this] { return driver->rfInit(kFelicaAndA); }).ok());
        arrives(tag);
        EXPECT_TRUE(driver->getLastCardInfo().has_value());
        return 0;
    }

    size_t commandsSent() { return jack.reader().commands().size(); }

    std::shared_ptr<ContactlessController> controller =
        jack.reader().contents().contactless.controller;
    // Every test gets a new tag, so blocks, pixels and status flags set in one do not reach
    // another.
    std::shared_ptr<SimulatedDisplayTag> tag = std::make_shared<SimulatedDisplayTag>(kIdm);
};

std::shared_ptr<const platform::ui::Image> halfBlackImage(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    // A new cairo surface starts out as zeros, which is black in RGB24. Without the white ground
    // the whole image would be black.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Covers the left half over the full height: columns 0 to 15 of an image 32 wide.
    cairo_rectangle(cr, 0, 0, width / 2.0, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    return std::make_shared<platform::ui::Image>(surface, 1.0);
}

void expectError(const platform::Error& error, long code, const std::string& text) {
    EXPECT_EQ(error.code, code);
    EXPECT_EQ(error.description, text);
}

TEST_F(ContactlessWithSimulatedReader, RfTransmitCarriesOneControllerPacketAndAnswersItsReply) {
    // The last two pairs equal the mask 0x0005 and the period 0x012C = 300 that a start through
    // rfInit(kFelicaAndA) leaves in the controller.
    const Bytes start = bytesFromHex("00 10 00 04 00 05 01 2C");
    const auto reply = run([&] { return driver->rfTransmit(start); });
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(*reply, bytesFromHex("00 00 00 00"));
    // The last command, since those of the power-on come before it. The packet travels unchanged
    // as the data of this single command.
    const auto sent = jack.reader().commands().back();
    EXPECT_EQ(sent.type, 4);
    EXPECT_EQ(sent.subCommand, 1);
    EXPECT_EQ(sent.data, start);
    EXPECT_TRUE(controller->detecting());
}

TEST_F(ContactlessWithSimulatedReader, ADetectedCardIsDescribedByACopyOfItsRecord) {
    EXPECT_FALSE(driver->getLastCardInfo().has_value());
    ASSERT_TRUE(run([this] { return driver->rfInit(kFelicaAndA); }).ok());
    EXPECT_EQ(controller->mask(), kFelicaAndA);
    EXPECT_EQ(controller->period(), 300);

    const auto card = std::make_shared<SimulatedIso14443ACard>(SimulatedIso14443ACard::Setup{
        .atqa1 = 0x04, .atqa2 = 0x00, .sak = 0x08, .uid = bytesFromHex("04 A1 B2 C3")});
    arrives(card);
    const auto classic = driver->getLastCardInfo();
    ASSERT_TRUE(classic.has_value());
    EXPECT_EQ(classic->type(), 2);
    EXPECT_EQ(classic->typeStr(), "Mifare Classic 1K");
    EXPECT_EQ(classic->UID(), bytesFromHex("04 A1 B2 C3"));
    // The first byte is the high one: 0x04 and 0x00 give 0x0400.
    EXPECT_EQ(classic->ATQA(), 0x0400);
    EXPECT_EQ(classic->SAK(), 0x08);
    // No block size is recorded for this card, while the FeliCa record below gives 16.
    EXPECT_EQ(classic->blockSize(), 0);

    // The controller waits for the host after a report: detection goes on once it resumes.
    controller->cardLeaves(card);
    ASSERT_TRUE(run([this] { return driver->rfTransmit(bytesFromHex("00 03 00 00")); }).ok());
    arrives(tag);
    const auto felica = driver->getLastCardInfo();
    ASSERT_TRUE(felica.has_value());
    EXPECT_EQ(felica->typeStr(), "FeliCa");
    EXPECT_EQ(felica->UID(), Bytes(kIdm.begin(), kIdm.end()));
    EXPECT_EQ(felica->blockSize(), 16);
    EXPECT_EQ(classic->typeStr(), "Mifare Classic 1K") << "a record handed out stays as it was";

    driver->resetLastCard();
    EXPECT_FALSE(driver->getLastCardInfo().has_value());
}

// While the tag is in the field the call fails with -21 and detection is narrowed to the tag's own
// technology; a call after the tag has left succeeds and brings back the settings of the first
// start.
TEST_F(ContactlessWithSimulatedReader, TheRemovalWatchHoldsDetectionUntilTheCardIsGone) {
    const int slot = tagDetected();
    const auto first = run([&] { return driver->rfResumeCardDetection(slot); });
    ASSERT_FALSE(first.ok());
    expectError(first.error(), -21, "Invalid command");
    // The mask goes from 0x05 to 0x04 and the period from 300 to 200 for as long as the watch
    // lasts.
    EXPECT_EQ(controller->mask(), 0x04) << "only the card's technology is looked for";
    EXPECT_EQ(controller->period(), 200);

    controller->cardLeaves(tag);
    // The tag leaves and the clock moves on before the second call, which then finds it gone.
    loop.advance(std::chrono::milliseconds(600));
    EXPECT_TRUE(run([&] { return driver->rfResumeCardDetection(slot); }).ok());
    EXPECT_EQ(controller->mask(), kFelicaAndA);
    EXPECT_EQ(controller->period(), 300);
}

TEST_F(ContactlessWithSimulatedReader, FeliCaBlocksAreWrittenAndReadBack) {
    const int slot = tagDetected();
    // Two blocks of 16 bytes, filled with 0xA0 to 0xBF. No value occurs twice, so swapped or
    // shifted blocks would show.
    Bytes data(32);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(0xA0 + i);
    }
    const auto written = run([&] { return driver->felicaWrite(slot, 0x0B00, 4, data); });
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, 32);
    // Writing starts at block 4, so the second 16 bytes belong in block 5.
    EXPECT_EQ(tag->block(0x0B00, 5), Bytes(data.begin() + 16, data.end()));

    const auto read = run([&] { return driver->felicaRead(slot, 0x0B00, 4, 32); });
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, data);

    // Set after the good write and read, because the tag answers with these flags from here on. A
    // refusal by the tag becomes -20, whereas a reader status is passed on as its own number.
    tag->setStatusFlags(0x01, 0xA6);
    const auto refused = run([&] { return driver->felicaRead(slot, 0x0B00, 4, 16); });
    ASSERT_FALSE(refused.ok());
    expectError(refused.error(), -20, "Command Failed");
}

TEST_F(ContactlessWithSimulatedReader, ADisplayTagShowsADitheredImage) {
    const int slot = tagDetected();
    ASSERT_TRUE(run([&] { return driver->felicaSmartTagClearScreen(slot); }).ok());
    // The black half is 16 wide and starts at column 16, so it fills columns 16 to 31. Its 8 rows
    // would be 90 to 97, but the screen ends at row 95, which leaves 6 rows and 16 * 6 = 96 black
    // pixels.
    const auto drawn = run(
        [&] { return driver->felicaSmartTagDrawImage(slot, halfBlackImage(32, 8), 16, 90, 0, 0); });
    ASSERT_TRUE(drawn.ok());
    EXPECT_TRUE(tag->pixel(16, 90));
    EXPECT_TRUE(tag->pixel(31, 95));
    EXPECT_FALSE(tag->pixel(32, 90));
    EXPECT_FALSE(tag->pixel(16, 89));
    EXPECT_EQ(tag->blackPixels(), 16 * 6) << "rows below the screen are cut";

    // Starts at a value the tag is not set to, so a call that succeeds without writing the status
    // would be noticed.
    int battery = -1;
    tag->setBattery(0x01);
    ASSERT_TRUE(run([&] { return driver->felicaSmartTagGetBatteryStatus(slot, &battery); }).ok());
    EXPECT_EQ(battery, 1);

    // Twenty bytes are no multiple of 16. The tag's memory takes such a length and gives it back
    // exactly, while felicaWrite() refuses it.
    const Bytes memory =
        bytesFromHex("10 20 30 40 50 60 70 80 90 A0 B0 C0 D0 E0 F0 01 02 03 04 05");
    const auto stored = run([&] { return driver->felicaSmartTagWrite(slot, 0x40, memory); });
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(*stored, 20);
    const auto back = run([&] { return driver->felicaSmartTagRead(slot, 0x40, 20); });
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, memory);
}

TEST_F(ContactlessWithSimulatedReader, AReaderStatusFailsTheOperationWithTheUnknownErrorText) {
    const int slot = tagDetected();
    // Set only once the tag is detected: detection sends commands of its own, and the first of
    // them would use up the single refusal.
    jack.reader().setKnobs({.statusCommands = 1, .status = 7});
    const auto read = run([&] { return driver->felicaRead(slot, 0x0B00, 0, 16); });
    ASSERT_FALSE(read.ok());
    expectError(read.error(), 7, "Unknown error");
}

// The calls are made directly, without run(), since a refused argument is answered before anything
// goes over the link. In each case the other arguments have to pass the checks made earlier, or a
// different text would come back.
TEST_F(ContactlessWithSimulatedReader, ArgumentErrorsGiveTheirCodeAndTextAndSendNothing) {
    const int slot = tagDetected();
    const Bytes key6(6, 0xFF);
    const Bytes key16(16, 0x00);
    struct Case {
        std::string text;
        std::function<platform::Error()> call;
    };
    // A success becomes a default-built error, which the loop compares with the expected code and
    // text like any other.
    auto failure = [](auto result) {
        return result.ok() ? platform::Error() : result.error();
    };
    const std::vector<Case> cases = {
        {"Invalid argument: card",
         [&] {
             return failure(driver->felicaSmartTagClearScreen(4));
         }},
        {"Invalid argument: card",
         [&] {
             return failure(driver->felicaRead(-1, 0x0B00, 0, 16));
         }},
        {"Key is invalid",
         [&] {
             // Both the key length and the key type are wrong here. The text names the key, so the
             // key is checked before its type.
             return failure(driver->mfAuthByKey(slot, 'C', 4, Bytes(5)));
         }},
        {"Key is invalid",
         [&] {
             return failure(driver->mfAuthByKey(slot, 'A', 4, std::nullopt));
         }},
        {"Key type can be A or B",
         [&] {
             // The same wrong type with a key of six bytes, which gets past the key check and
             // reaches the one for the type.
             return failure(driver->mfAuthByKey(slot, 'C', 4, key6));
         }},
        {"Key index can be from 0 to 7",
         [&] {
             return failure(driver->mfStoreKeyIndex(8, 'A', key6));
         }},
        {"Key index can be from 0 to 7",
         [&] {
             return failure(driver->mfAuthByStoredKey(slot, 'B', 4, -1));
         }},
        {"Address number is invalid",
         [&] {
             // One above what a byte can hold; the length of 16 is valid, so the address is what
             // is refused.
             return failure(driver->mfRead(slot, 256, 16));
         }},
        {"Invalid length specified, it can only be mutiple of 16",
         [&] {
             return failure(driver->mfRead(slot, 4, 20));
         }},
        {"Data block is invalid",
         [&] {
             return failure(driver->mfWrite(slot, 4, std::nullopt));
         }},
        {"Data block is invalid",
         [&] {
             return failure(driver->mfWrite(slot, 4, Bytes(8)));
         }},
        {"Key block is invalid",
         [&] {
             return failure(driver->mfUlcSetKey(slot, key6));
         }},
        {"Key block is invalid",
         [&] {
             return failure(driver->mfUlcAuthByKey(slot, std::nullopt));
         }},
        {"Block number is invalid",
         [&] {
             return failure(driver->iso15693LockBlock(slot, 256));
         }},
        {"Block number is invalid",
         [&] {
             return failure(driver->felicaRead(slot, 0x0B00, -1, 16));
         }},
        {"Invalid length specified, it can only be mutiple of block size",
         [&] {
             return failure(driver->felicaRead(slot, 0x0B00, 0, 20));
         }},
        {"Data block is invalid",
         [&] {
             // A length of 20 is blamed on the data when writing, but on the length when reading,
             // as in the case above.
             return failure(driver->felicaWrite(slot, 0x0B00, 0, Bytes(20)));
         }},
        {"Invalid length specified, it can only be mutiple of block size",
         [&] {
             // Blocks of this tag have 4 bytes, so 6 ends in the middle of the second.
             return failure(driver->stSRIRead(slot, 0, 6));
         }},
        {"Invalid argument: status",
         [&] {
             return failure(driver->felicaSmartTagGetBatteryStatus(slot, nullptr));
         }},
        {"Invalid argument: image",
         [&] {
             return failure(driver->felicaSmartTagDrawImage(slot, nullptr, 0, 0, 0, 0));
         }},
        {"Invalid argument: topLeftX",
         [&] {
             return failure(
                 driver->felicaSmartTagDrawImage(slot, halfBlackImage(8, 8), 201, 0, 0, 0));
         }},
        {"Invalid argument: topLeftY",
         [&] {
             return failure(
                 driver->felicaSmartTagDrawImage(slot, halfBlackImage(8, 8), 0, 97, 0, 0));
         }},
        {"Invalid argument: drawMode",
         [&] {
             return failure(
                 driver->felicaSmartTagDrawImage(slot, halfBlackImage(8, 8), 0, 0, 4, 0));
         }},
        {"Invalid argument: layout",
         [&] {
             // Layouts end at 12. Drawing accepts 0, as the display test shows, but saving a
             // layout refuses it in the next case.
             return failure(
                 driver->felicaSmartTagDrawImage(slot, halfBlackImage(8, 8), 0, 0, 0, 13));
         }},
        {"Invalid argument: layout",
         [&] {
             return failure(driver->felicaSmartTagSaveLayout(slot, 0));
         }},
        {"Invalid argument: layout",
         [&] {
             return failure(driver->felicaSmartTagDisplayLayout(slot, 13));
         }},
        {"Invalid argument: data",
         [&] {
             return failure(driver->felicaSmartTagWrite(slot, 0, std::nullopt));
         }},
        {"Data block is invalid",
         [&] {
             // Empty data and absent data are told apart: each has its own text.
             return failure(driver->felicaSmartTagWrite(slot, 0, Bytes{}));
         }},
        {"Invalid argument: length",
         [&] {
             return failure(driver->felicaSmartTagRead(slot, 0, 0));
         }},
        {"Invalid argument: data",
         [&] {
             // One byte more than a single length byte can express, 255 being the most.
             return failure(driver->iso14APDU(slot, 0, 0xA4, 4, 0, Bytes(256), nullptr));
         }},
    };
    // Taken after the tag was detected, so the commands of power-on and detection are on both
    // sides of the comparison.
    const size_t before = commandsSent();
    for (const auto& c : cases) {
        const auto error = c.call();
        EXPECT_EQ(error.code, -9) << c.text;
        EXPECT_EQ(error.description, c.text);
    }
    EXPECT_EQ(commandsSent(), before) << "a refused argument sends nothing";

    // Not an argument error: the operation is refused as unsupported, with -7 instead of the -9 of
    // the table.
    const auto polling = driver->felicaSetPollingParamsRequestCode(0, 0xFFFF);
    ASSERT_FALSE(polling.ok());
    expectError(polling.error(), -7, "Unsupported method or operation");
    EXPECT_TRUE(driver->rfClose().ok());
}

} // namespace
} // namespace ascsim
