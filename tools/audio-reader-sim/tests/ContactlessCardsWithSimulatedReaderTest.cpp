/*
 * Drives Ultralight C, ISO 15693 and ST SRI cards through the payment driver, with simulated cards
 * in the field of the simulated reader's controller. detected() starts detection, puts a card in
 * the field and hands the controller's notification to the library, after which the driver knows
 * the card by its slot. The tests then write, read or authenticate by that slot and check both the
 * driver's result and the card's own state. Failures are covered too, above all operations that
 * break off halfway.
 */
#include "payment/AudioReaderSDK/contactless/RC663Link.h"
#include "tools/audio-reader-sim/SimulatedIso15693Tag.h"
#include "tools/audio-reader-sim/SimulatedStSriTag.h"
#include "tools/audio-reader-sim/SimulatedUltralightCCard.h"
#include "tools/audio-reader-sim/tests/DriverFixture.h"

#include <gtest/gtest.h>

namespace ascsim {
namespace {

using platform::Bytes;

constexpr std::array<uint8_t, 16> kKey{0x3A, 0x91, 0x5C, 0x07, 0xE2, 0x6D, 0x18, 0xB4,
                                       0x70, 0x2F, 0xC8, 0x65, 0x9E, 0x13, 0xA6, 0x4B};

// Card protocols through the driver's RF transmit and the reader's controller: every card
// frame is one 4/1 command over the audio loopback.
struct ContactlessCardsWithSimulatedReader : DriverFixture {
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    ContactlessCardsWithSimulatedReader() {
        loop.advance(std::chrono::seconds(2));
        EXPECT_TRUE(run([this] { return driver->powerOn(); }).ok());
    }

    // Detection started and `card` in the field; its slot.
    int detected(std::shared_ptr<SimulatedRfCard> card) {
        // Detection has to run before the card arrives, as the controller's notification is what
        // the library learns of the card from.
        EXPECT_TRUE(run([this] { return driver->rfInit(0x1FF); }).ok());
        const auto notification = controller->cardArrives(std::move(card));
        EXPECT_TRUE(notification.has_value());
        run([&] {
            payment::rc663DataAvailable(notification->data(),
                                        static_cast<int>(notification->size()));
            return 0;
        });
        EXPECT_TRUE(driver->getLastCardInfo().has_value());
        return 0;
    }

    // The contents are copied but the pointer in them is shared, so this is the very controller
    // the reader uses.
    std::shared_ptr<ContactlessController> controller =
        jack.reader().contents().contactless.controller;
};

TEST_F(ContactlessCardsWithSimulatedReader, UltralightCAuthenticatesWithItsKeyOnly) {
    const auto card = std::make_shared<SimulatedUltralightCCard>(kKey);
    const int slot = detected(card);
    EXPECT_EQ(driver->getLastCardInfo()->typeStr(), "Mifare Ultralight C");

    EXPECT_TRUE(
        run([&] { return driver->mfUlcAuthByKey(slot, Bytes(kKey.begin(), kKey.end())); }).ok());
    EXPECT_TRUE(card->authenticated());

    Bytes wrong(kKey.begin(), kKey.end());
    // Turns 0x3A into 0xBA. The lowest bit would not do: triple DES, which this card authenticates
    // with, ignores it as parity.
    wrong[0] ^= 0x80;
    const auto refused = run([&] { return driver->mfUlcAuthByKey(slot, wrong); });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, -20);
    EXPECT_EQ(refused.error().description, "Command Failed");
}

TEST_F(ContactlessCardsWithSimulatedReader, Iso15693BlocksAreWrittenAndReadBack) {
    SimulatedIso15693Tag::Setup setup;
    setup.writesNeedOption = true;
    const auto tag = std::make_shared<SimulatedIso15693Tag>(setup);
    const int slot = detected(tag);
    EXPECT_EQ(driver->getLastCardInfo()->nBlocks(), 28);
    EXPECT_EQ(driver->getLastCardInfo()->blockSize(), 4);

    // Eight bytes at 4 per block fill blocks 2 and 3.
    const Bytes data{1, 2, 3, 4, 5, 6, 7, 8};
    const auto written = run([&] { return driver->iso15693Write(slot, 2, data); });
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, 8);
    const auto read = run([&] { return driver->iso15693Read(slot, 2, 8); });
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, data);

    // Block 2 can still be read, but the read spans both blocks and fails as a whole, without
    // returning the first four bytes.
    tag->failReadsOf(3);
    const auto failed = run([&] { return driver->iso15693Read(slot, 2, 8); });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, -6);
    EXPECT_EQ(failed.error().description, "Timeout expired");
}

TEST_F(ContactlessCardsWithSimulatedReader, AReadOrWriteCutShortByTheTagFailsAsAWhole) {
    const auto tag =
        std::make_shared<SimulatedStSriTag>(std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}, 4);
    const int slot = detected(tag);
    tag->setBlock(3, {0xA1, 0xA2, 0xA3, 0xA4});

    // Block 3 is the tag's last: the second block of each is not there.
    const auto read = run([&] { return driver->stSRIRead(slot, 3, 8); });
    ASSERT_FALSE(read.ok()) << "four bytes of eight are not the tag's data";
    EXPECT_EQ(read.error().code, -6);

    const auto written = run([&] { return driver->stSRIWrite(slot, 3, Bytes(8, 0x5A)); });
    ASSERT_FALSE(written.ok()) << "a tag half written is not written";
    EXPECT_EQ(written.error().code, -6);
    // Block 3 took the first four of the eight bytes before block 4 failed to answer, and the text
    // reports that count. Nothing is rolled back: the tag keeps the new bytes.
    EXPECT_EQ(written.error().description, "Timeout expired (4 bytes were written before it)");
    EXPECT_EQ(tag->block(3), Bytes(4, 0x5A));
}

} // namespace
} // namespace ascsim
