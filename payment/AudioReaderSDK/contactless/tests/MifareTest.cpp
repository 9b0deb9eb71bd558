/*
 * Checks the Mifare commands against simulated cards, first an ISO 14443 A card and then an
 * Ultralight C. Most tests read the packets that the host sent, in which the card frame starts at
 * index 4, and so can tell when a select (0x93) came before a command. A card is selected once and
 * again only after a failure, so tests that compare exact packets first bring it into a known
 * state and clear the earlier traffic.
 */
#include "payment/AudioReaderSDK/contactless/Mifare.h"
#include "payment/AudioReaderSDK/contactless/Iso14443.h"
#include "payment/AudioReaderSDK/contactless/tests/ControllerFixture.h"
#include "tools/audio-reader-sim/SimulatedIso14443ACard.h"
#include "tools/audio-reader-sim/SimulatedUltralightCCard.h"

namespace payment {
namespace {

using ascsim::SimulatedIso14443ACard;

constexpr std::array<uint8_t, 16> kUltralightKey{0x3A, 0x91, 0x5C, 0x07, 0xE2, 0x6D, 0x18, 0xB4,
                                                 0x70, 0x2F, 0xC8, 0x65, 0x9E, 0x13, 0xA6, 0x4B};

class MifareTest : public ControllerFixture {
protected:
    void insert(SimulatedIso14443ACard::Setup setup) {
        card = std::make_shared<SimulatedIso14443ACard>(std::move(setup));
        ASSERT_EQ(arrive(card), 0);
        // Clears the packets of the detection.
        sent();
    }

    // The first byte of each card frame sent since the last call.
    std::vector<uint8_t> commandsSent() {
        std::vector<uint8_t> commands;
        for (const auto& packet : sent()) {
            // A packet that has only its header is listed as 0.
            commands.push_back(packet.size() > 4 ? packet[4] : 0);
        }
        return commands;
    }

    std::shared_ptr<SimulatedIso14443ACard> card;
};

TEST_F(MifareTest, ReadsSelectOnlyWhenNeeded) {
    insert({});
    // Detection leaves the card unselected for this purpose, so the first read sends a select
    // before 0x30; the second read does without.
    EXPECT_EQ(mfRead16(0, 4, nullptr), kRFOk);
    EXPECT_EQ(commandsSent(), (std::vector<uint8_t>{0x93, 0x30}));
    EXPECT_EQ(mfRead16(0, 5, nullptr), kRFOk);
    EXPECT_EQ(commandsSent(), (std::vector<uint8_t>{0x30}));
    card->setSilent(true);
    EXPECT_EQ(mfRead16(0, 6, nullptr), kRFTimeout);
    card->setSilent(false);
    // Drops what the failed read sent. The read that follows selects again because of that
    // timeout.
    sent();
    EXPECT_EQ(mfRead16(0, 6, nullptr), kRFOk);
    EXPECT_EQ(commandsSent(), (std::vector<uint8_t>{0x93, 0x30}));
}

TEST_F(MifareTest, FramesFollowTheCommandLayout) {
    const uint8_t key[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    SimulatedIso14443ACard::Setup setup;
    // Both keys get the same value, so authentication with A and with B can succeed.
    std::copy(key, key + 6, setup.keyA.begin());
    std::copy(key, key + 6, setup.keyB.begin());
    insert(setup);
    const uint8_t block[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                               0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
    // Uses up the select, so each case below sends exactly one packet.
    mfRead16(0, 4, nullptr); // selected from here on
    sent();
    struct Case {
        const char* what;
        std::function<int()> call;
        platform::Bytes packet;
    };
    // The fourth byte of a packet is the length of the card frame: 0x0C covers command, block, the
    // four identifier bytes 04 11 22 33 and six key bytes. With a loaded key, the number 3 stands
    // before the identifier and the key itself is not sent, which leaves 0x07.
    const Case cases[] = {
        {"auth with key A",
         [&] { return mfAuth(0, 'A', 4, key); },
         {0x01, 0x02, 0x00, 0x0C, 0x60, 0x04, 0x04, 0x11, 0x22, 0x33, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4,
          0xA5}},
        {"auth with key B",
         [&] { return mfAuth(0, 'B', 7, key); },
         {0x01, 0x02, 0x00, 0x0C, 0x61, 0x07, 0x04, 0x11, 0x22, 0x33, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4,
          0xA5}},
        {"auth by loaded key",
         [&] { return mfAuthByLoadedKey(0, 'B', 8, 3); },
         {0x01, 0x02, 0x00, 0x07, 0x61, 0x08, 0x03, 0x04, 0x11, 0x22, 0x33}},
        {"load key",
         [&] { return mfLoadKey(2, 'A', key); },
         {0x01, 0x02, 0x00, 0x09, 0x01, 0x02, 0x41, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}},
        {"write 16",
         [&] { return mfWrite16(0, 9, block); },
         {0x01, 0x02, 0x00, 0x12, 0xA0, 0x09, 0x10, 0x11, 0x12, 0x13, 0x14,
          0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F}},
        {"read", [&] { return mfRead16(0, 9, nullptr); }, {0x01, 0x02, 0x00, 0x02, 0x30, 0x09}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), kRFOk) << c.what;
        // The whole list is compared, so an unexpected extra select would fail the case.
        EXPECT_EQ(sent(), std::vector<platform::Bytes>{c.packet}) << c.what;
    }
    // The block has reached the card's memory, not just the packet.
    EXPECT_EQ(card->memory(9), platform::Bytes(block, block + 16));
}

TEST_F(MifareTest, AWrongKeyIsRefusedAndTheNextCommandSelectsAgain) {
    insert({});
    const uint8_t wrong[6] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(mfAuth(0, 'A', 4, wrong), kRFCommandFailed);
    // Drops the refused authentication, so only the read's own frames are compared.
    commandsSent();
    EXPECT_EQ(mfRead16(0, 4, nullptr), kRFOk);
    EXPECT_EQ(commandsSent(), (std::vector<uint8_t>{0x93, 0x30}));
}

TEST_F(MifareTest, AShortReadIsATimeoutNotSixteenBytes) {
    insert({});
    // Eight bytes are half a block; none of them may reach the caller's buffer, which stays zero.
    scriptedAnswer = ascsim::controllerPacket(1, 0, platform::Bytes(8, 0x77));
    uint8_t block[16] = {};
    EXPECT_EQ(mfRead16(0, 4, block), kRFTimeout);
    EXPECT_EQ(platform::Bytes(block, block + 16), platform::Bytes(16, 0));
}

TEST_F(MifareTest, IdentifiersLongerThanASelectCarriesAreRefused) {
    SimulatedIso14443ACard::Setup setup;
    // Eleven bytes still pass detection but not a select. The read fails with the same code
    // because it has to select first, and nothing is sent in either case.
    setup.uid = platform::Bytes(11, 0x42);
    insert(setup);
    EXPECT_EQ(mfSelect(0, 1), kRFInvalidParameter);
    EXPECT_EQ(mfRead16(0, 4, nullptr), kRFInvalidParameter);
    EXPECT_TRUE(sent().empty());
}

TEST_F(MifareTest, SlotsOutsideTheRangeAreRefused) {
    insert({});
    const uint8_t bytes[16] = {};
    // The nearest values on either side of the accepted slots.
    for (int slot : {-1, 4}) {
        EXPECT_EQ(mfRead16(slot, 4, nullptr), kRFInvalidParameter);
        EXPECT_EQ(mfWrite4(slot, 4, bytes), kRFInvalidParameter);
        EXPECT_EQ(mfAuth(slot, 'A', 4, bytes), kRFInvalidParameter);
        EXPECT_EQ(mfUlcAuth(slot, bytes), kRFInvalidParameter);
        EXPECT_EQ(iso14APDU(slot, 0, 0xA4, 0, 0, nullptr, 0, nullptr, nullptr, nullptr),
                  kRFInvalidParameter);
    }
    EXPECT_TRUE(sent().empty());
}

// Puts an Ultralight C holding kUltralightKey in slot 0. Unlike the fixture above, it keeps the
// packets of the detection, so tests either clear them or count from the end.
class UltralightCTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        card = std::make_shared<ascsim::SimulatedUltralightCCard>(kUltralightKey);
        ASSERT_EQ(arrive(card), 0);
        ASSERT_STREQ(rfGetCardTypeName(0), "Mifare Ultralight C");
    }

    std::shared_ptr<ascsim::SimulatedUltralightCCard> card;
};

TEST_F(UltralightCTest, AuthenticatesWithTheRightKeyOnly) {
    EXPECT_EQ(mfUlcAuth(0, kUltralightKey.data()), kRFOk);
    EXPECT_TRUE(card->authenticated());
    auto frames = sent();
    ASSERT_GE(frames.size(), 2u);
    // The last two frames are the two steps of the authentication: the start command, then 0xAF
    // with the 16-byte token, 17 bytes after the packet header.
    EXPECT_EQ(frameOf(frames[frames.size() - 2]), (platform::Bytes{0x1A, 0x00}));
    EXPECT_EQ(frames.back().size(), 4u + 17u);
    EXPECT_EQ(frames.back()[4], 0xAF);

    auto wrong = kUltralightKey;
    // 0x4B becomes 0xCB, a real change of key; flipping bit 0 instead would leave the cipher key
    // the same and the authentication would succeed.
    wrong[15] ^= 0x80; // bit 0 of each byte is DES parity, which the cipher ignores
    EXPECT_EQ(mfUlcAuth(0, wrong.data()), kRFCommandFailed);
    // The failed attempt has also ended the authentication gained above.
    EXPECT_FALSE(card->authenticated());
}

TEST_F(UltralightCTest, ACardThatDoesNotProveTheKeyFailsTheAuthentication) {
    // A card that answers the host's token with garbage has not shown it holds the key.
    scriptedAnswer = ascsim::controllerPacket(1, 0, platform::Bytes(9, 0x3C));
    // The same nine bytes answer both steps. They are long enough to be decrypted each time, so it
    // is the comparison with the rotated RndA that fails.
    EXPECT_EQ(mfUlcAuth(0, kUltralightKey.data()), kRFCommandFailed);
    // Five bytes are fewer than the nine needed, so this attempt ends at the first step, before a
    // token is sent.
    scriptedAnswer = ascsim::controllerPacket(1, 0, platform::Bytes(5, 0x3C));
    EXPECT_EQ(mfUlcAuth(0, kUltralightKey.data()), kRFTimeout);
}

TEST_F(UltralightCTest, SettingTheKeyWritesItsPagesAndTheNewKeyAuthenticates) {
    std::array<uint8_t, 16> key{};
    for (size_t i = 0; i < key.size(); ++i) {
        // Rising values, 0xB0 to 0xBF, make the position of each key byte visible in the frames.
        key[i] = static_cast<uint8_t>(0xB0 + i);
    }
    sent();
    EXPECT_EQ(mfUlcSetKey(0, key.data()), kRFOk);
    std::vector<platform::Bytes> frames;
    for (const auto& packet : sent()) {
        // Keeps only the page writes, so other frames do not disturb the comparison.
        if (packet[4] == 0xA2) {
            frames.push_back(frameOf(packet));
        }
    }
    // Each half of the key is written backwards over two pages: bytes 7 to 4 go to page 0x2C and 3
    // to 0 to 0x2D, then 15 to 12 to 0x2E and 11 to 8 to 0x2F.
    EXPECT_EQ(frames, (std::vector<platform::Bytes>{{0xA2, 0x2C, 0xB7, 0xB6, 0xB5, 0xB4},
                                                    {0xA2, 0x2D, 0xB3, 0xB2, 0xB1, 0xB0},
                                                    {0xA2, 0x2E, 0xBF, 0xBE, 0xBD, 0xBC},
                                                    {0xA2, 0x2F, 0xBB, 0xBA, 0xB9, 0xB8}}));
    // The card puts the bytes back in their usual order, so the caller uses the same array to set
    // the key and to authenticate.
    EXPECT_EQ(card->key(), key);
    EXPECT_EQ(mfUlcAuth(0, key.data()), kRFOk);
}

TEST_F(UltralightCTest, AFailedKeyPageStopsTheKeyWrite) {
    card->setSilent(true);
    sent();
    EXPECT_EQ(mfUlcSetKey(0, kUltralightKey.data()), kRFTimeout);
    // Only the first page was tried; the other three are not sent once it has timed out.
    EXPECT_EQ(sent().size(), 1u);
}

} // namespace
} // namespace payment
