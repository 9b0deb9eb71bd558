/*
 * Exercises card detection against a simulated RC663 controller: which notification fills which
 * slot, how a card is named and when it is reported again. A test puts a card in the field with
 * arrive, or hands a packet straight to deliver, then checks the slot, the reported list and the
 * frames from sent. Calling sent also empties its list, so its place among the steps decides which
 * frames a check sees. Slots, removal watch and clock carry over between the steps of a test.
 */
#include "payment/AudioReaderSDK/contactless/tests/ControllerFixture.h"
#include "tools/audio-reader-sim/SimulatedIso14443ACard.h"
#include "tools/audio-reader-sim/SimulatedIso14443BCard.h"

#include <string>

namespace payment {
namespace {

using ascsim::SimulatedIso14443ACard;

std::shared_ptr<SimulatedIso14443ACard> typeACard(uint8_t atqa1, uint8_t atqa2, uint8_t sak,
                                                  platform::Bytes uid = {0x04, 0x11, 0x22, 0x33},
                                                  int pages = 0) {
    SimulatedIso14443ACard::Setup setup;
    setup.atqa1 = atqa1;
    setup.atqa2 = atqa2;
    setup.sak = sak;
    setup.uid = std::move(uid);
    setup.pages = pages;
    return std::make_shared<SimulatedIso14443ACard>(setup);
}

// Makes a card's packet without putting the card in the simulated field: the first byte is 0x80
// combined with the kind, the second the kind alone.
platform::Bytes notificationOf(const ascsim::SimulatedRfCard& card) {
    return ascsim::controllerPacket(static_cast<uint8_t>(0x80 | card.kind()),
                                    static_cast<uint8_t>(card.kind()), card.detectionData());
}

using RC663DetectionTest = ControllerFixture;

TEST_F(RC663DetectionTest, StartingDetectionSendsMaskAndPeriod) {
    EXPECT_EQ(rc663Init(0x0163, 300), kRFOk);
    // The length 00 04 counts the data bytes: mask 0x0163, then period 300 as 01 2C, both high
    // byte first.
    EXPECT_EQ(sent(),
              (std::vector<platform::Bytes>{{0x00, 0x10, 0x00, 0x04, 0x01, 0x63, 0x01, 0x2C}}));
    EXPECT_TRUE(controller.detecting());
}

TEST_F(RC663DetectionTest, TypeACardsAreNamedByAtqaAndSak) {
    struct Case {
        uint8_t atqa1, atqa2, sak;
        int pages; // an Ultralight with more than 16 pages is a C
        int type;
        const char* name;
    };
    // SAK alone does not decide: 0x20 is a Desfire with ATQA 44 03, an EMV card with 04 00 and
    // plain ISO 14443A with 44 00.
    const Case cases[] = {
        {0x44, 0x00, 0x00, 16, 4, "Mifare Ultralight"},
        {0x44, 0x00, 0x00, 48, 5, "Mifare Ultralight C"},
        {0x44, 0x03, 0x20, 0, 9, "Mifare Desfire"},
        {0x44, 0x03, 0x24, 0, 9, "Mifare Desfire"},
        {0x04, 0x00, 0x20, 0, 13, "EMV Payment"},
        {0x48, 0x00, 0x20, 0, 13, "EMV Payment"},
        {0x00, 0x04, 0x28, 0, 13, "EMV Payment"},
        {0x44, 0x00, 0x20, 0, 6, "ISO 14443A"},
        {0x04, 0x00, 0x09, 0, 1, "Mifare Mini"},
        {0x04, 0x00, 0x08, 0, 2, "Mifare Classic 1K"},
        {0x02, 0x00, 0x18, 0, 3, "Mifare Classic 4K"},
        {0x04, 0x00, 0x01, 0, 0, "Unknown"},
    };
    for (const auto& c : cases) {
        auto card = typeACard(c.atqa1, c.atqa2, c.sak, {0x04, 0x11, 0x22, 0x33}, c.pages);
        int slot = arrive(card);
        ASSERT_EQ(slot, 0) << c.name;
        EXPECT_EQ(rfGetCardSlot(slot)->type, c.type) << int(c.atqa1) << " " << int(c.sak);
        EXPECT_STREQ(rfGetCardTypeName(slot), c.name);
        controller.cardLeaves(card);
        // Slots fill in turn, so the next card needs this reset to land in slot 0 again.
        rc663::resetLibraryState();
    }
}

TEST_F(RC663DetectionTest, NotificationFillsTheSlot) {
    auto card = typeACard(0x00, 0x04, 0x08, {0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6});
    ASSERT_EQ(arrive(card), 0);
    auto slot = rfGetCardSlot(0);
    EXPECT_EQ(slot->kind, kRFKindIso14443A);
    // The first ATQA byte is the high one: 0x00 and 0x04 give 0x0004.
    EXPECT_EQ(slot->ATQA, 0x0004);
    EXPECT_EQ(slot->SAK, 0x08);
    EXPECT_EQ(platform::Bytes(slot->identifier.begin(), slot->identifier.begin() + 7),
              (platform::Bytes{0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}));
    EXPECT_EQ(slot->identifierLength, 7);
}

TEST_F(RC663DetectionTest, FourCardsFillTheSlotsInTurnAndTheFifthReusesTheFirst) {
    rc663Init(0x01, 300);
    for (uint8_t i = 0; i < 5; ++i) {
        deliver(notificationOf(*typeACard(0x00, 0x04, 0x08, {0x04, i, i, i})));
    }
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2, 3, 0}));
    // The fifth card has i = 4, so this byte shows that slot 0 was overwritten.
    EXPECT_EQ(rfGetCardSlot(0)->identifier[1], 4);
}

TEST_F(RC663DetectionTest, TheRemovalWatchSuppressesTheCardUntilItHasBeenAwayLongEnough) {
    auto card = typeACard(0x00, 0x04, 0x08);
    ASSERT_EQ(arrive(card, 0x0063), 0);
    sent();

    // The first call starts the watch: only the card's technology, period 200.
    EXPECT_EQ(rc663ResumeLoop(0), kRFInvalidCommand);
    EXPECT_EQ(sent(),
              (std::vector<platform::Bytes>{{0x00, 0x03, 0x00, 0x04, 0x00, 0x01, 0x00, 0xC8}}));

    // Seen again 300 ms later: not reported, the sighting refreshed, detection resumed as it was.
    clock += 300;
    deliver(*controller.sweep());
    EXPECT_EQ(reported, (std::vector<int>{0}));
    EXPECT_EQ(sent(), (std::vector<platform::Bytes>{{0x00, 0x03, 0x00, 0x00}}));

    clock += 400; // 700 ms after the watch began, 400 after the last sighting
    EXPECT_EQ(rc663ResumeLoop(0), kRFInvalidCommand);
    EXPECT_TRUE(sent().empty());

    controller.cardLeaves(card);
    // Now 501 ms have passed since the last sighting, enough for the card to count as gone, where
    // 400 ms were not.
    clock += 101;
    EXPECT_EQ(rc663ResumeLoop(0), kRFOk);
    // The mask 0x63 from before the watch and the period 300 (01 2C) are put back.
    EXPECT_EQ(sent(),
              (std::vector<platform::Bytes>{{0x00, 0x03, 0x00, 0x04, 0x00, 0x63, 0x01, 0x2C}}));
}

TEST_F(RC663DetectionTest, ACardSeenAgainAfterTheWindowIsReportedAsNew) {
    auto card = typeACard(0x00, 0x04, 0x08);
    ASSERT_EQ(arrive(card), 0);
    ASSERT_EQ(rc663ResumeLoop(0), kRFInvalidCommand);
    // No sighting refreshed the watch for 600 ms, so the same card counts as a new arrival and
    // takes the next slot, 1.
    clock += 600;
    deliver(*controller.sweep());
    EXPECT_EQ(reported, (std::vector<int>{0, 1}));
}

TEST_F(RC663DetectionTest, RejectedCardsAreNotReportedAndDetectionResumes) {
    auto refusing = std::make_shared<ascsim::SimulatedIso14443BCard>(
        std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44});
    // This card is detected but turns down the attribution that follows, so it fails at a later
    // step than the malformed packets.
    refusing->refuseAttrib();
    const std::pair<const char*, platform::Bytes> cases[] = {
        {"identifier longer than the slot",
         ascsim::controllerPacket(0x81, 1, platform::Bytes(3 + 13, 0x42))},
        {"detection data shorter than its fields",
         ascsim::controllerPacket(0x84, 4, {0x01, 0x02, 0x03})},
        {"unknown kind", ascsim::controllerPacket(0x87, 7, {0x01})},
    };
    rc663Init(0x1FF, 300);
    for (const auto& [what, notification] : cases) {
        // Drops earlier frames, such as the start frame in the first round, so the check below
        // sees just what this packet caused.
        sent();
        deliver(notification);
        EXPECT_TRUE(reported.empty()) << what;
        EXPECT_EQ(sent(), (std::vector<platform::Bytes>{{0x00, 0x03, 0x00, 0x00}})) << what;
    }
    EXPECT_EQ(arrive(refusing), -1);
    auto frames = sent();
    ASSERT_EQ(frames.size(), 3u); // start, attribution, resume
    EXPECT_EQ(frames[2], (platform::Bytes{0x00, 0x03, 0x00, 0x00}));
}

TEST_F(RC663DetectionTest, TypeBCardsAreAttributedAndReported) {
    auto card = std::make_shared<ascsim::SimulatedIso14443BCard>(
        std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44});
    ASSERT_EQ(arrive(card), 0);
    auto frames = sent();
    ASSERT_EQ(frames.size(), 2u);
    // Nine data bytes (00 09) follow the header: 0x1D, the card's four identifier bytes and the
    // four parameters that the card records.
    EXPECT_EQ(frames[1], (platform::Bytes{0x02, 0x02, 0x00, 0x09, 0x1D, 0x11, 0x22, 0x33, 0x44,
                                          0x00, 0x08, 0x01, 0x00}));
    EXPECT_EQ(card->attribParameters(), (platform::Bytes{0x00, 0x08, 0x01, 0x00}));
    EXPECT_STREQ(rfGetCardTypeName(0), "EMV Payment");
}

} // namespace
} // namespace payment
