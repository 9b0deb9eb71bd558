/*
 * Records figures about commands exchanged with the reader and checks the JSON made from them. An
 * event is opened, gathers figures and unsolicited messages, and is closed with finalize() or
 * finalizeWithResult(); the manager keeps a bounded list of events and adds up their figures.
 * Where a duration matters, time comes from a HeadlessLoop that the test advances by hand, so the
 * result is exact.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommand.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderQualityIndicatorManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/model/DateText.h"
#include "platform/dispatch/HeadlessLoop.h"

#include <gtest/gtest.h>

using namespace payment;
using platform::Bytes;

namespace {

using EventPtr = KLVPinPlusReaderQualityIndicatorManager::EventPtr;

// A protected message body as the gateway prepares it: header word, number, random value,
// payload, four trailing bytes.
std::shared_ptr<KLVCommand> protectedCommand(uint8_t randomValue) {
    // The length 2 counts the payload DE AD alone; the message number is 9.
    Bytes body{0x80, 0x02, 0x09, randomValue, 0xDE, 0xAD, 0x01, 0x02, 0x03, 0x04};
    return KLVCommand::commandWithData(body, KLVDirectionRequest);
}

EventPtr eventWithSequenceNumber(uint64_t number) {
    auto event = std::make_shared<KLVPinPlusReaderQualityIndicatorEvent>();
    event->update([number](KLVQualityIndicatorFigures& f) { f.sequenceNumber = number; });
    return event;
}

} // namespace

TEST(KLVQualityIndicatorTest, KeepsTheThousandNewestEvents) {
    KLVPinPlusReaderQualityIndicatorManager manager;
    // One event more than the limit: number 1 falls out and the list runs from 2 to 1001. The null
    // event added afterwards is ignored and pushes nothing out.
    for (uint64_t i = 1; i <= 1001; ++i) {
        manager.addEvent(eventWithSequenceNumber(i));
    }
    manager.addEvent(nullptr);
    auto events = manager.events();
    ASSERT_EQ(events.size(), 1000u);
    EXPECT_EQ(events.front()->figures().sequenceNumber, 2u);
    EXPECT_EQ(manager.currentEvent()->figures().sequenceNumber, 1001u);
}

TEST(KLVQualityIndicatorTest, ProtectedCommandRecordsRandomValuesInsteadOfIds) {
    // Created before the event, so that the start and the end of the event are both read from this
    // loop's clock.
    platform::HeadlessLoop loop;
    auto event = KLVPinPlusReaderQualityIndicatorEvent::qualityIndicatorEventWithCommand(
        *protectedCommand(0x5A));
    loop.advance(platform::milliseconds(1234));
    event->finalizeWithResult(protectedCommand(0xC3), std::nullopt);

    Json dictionary = event->dictionaryRepresentation();
    // The first random value comes from the command sent and the second from the answer. They
    // stand in for the module and command ids, which are left out for a protected body.
    EXPECT_EQ(dictionary["rnd_srv"], "5A");
    EXPECT_EQ(dictionary["rnd_ped"], "C3");
    EXPECT_FALSE(dictionary.contains("module_id"));
    EXPECT_FALSE(dictionary.contains("command_id"));
    // Counts the whole body: four bytes up to the random value, two of payload and four trailing.
    EXPECT_EQ(dictionary["cmd_length"], 10);
    EXPECT_EQ(dictionary["duration_ms"], 1234);
    // The event does not take over number 9 from the body. Both seq_no and error_code are written
    // even when zero, unlike the duration, which is left out at zero.
    EXPECT_EQ(dictionary["seq_no"], "00");
    EXPECT_EQ(dictionary["error_code"], 0);
}

TEST(KLVQualityIndicatorTest, EventDictionaryWritesTimesAndUnsolicitedMessages) {
    Date noon = *datetext::readFullyQualified("2026-03-05T12:00:07+0000");
    EXPECT_EQ(KLVPinPlusReaderQualityIndicatorEvent::formatDate(noon), "2026-03-05T12:00:07+0000");

    platform::HeadlessLoop loop;
    KLVPinPlusReaderQualityIndicatorEvent event;
    event.addUnsolicitedMessageWithId(0x0B);
    event.finalize(0, readerError(KLVReaderErrorLinkReset));
    Json dictionary = event.dictionaryRepresentation();
    ASSERT_EQ(dictionary["unsolicited"].size(), 1u);
    // Ids are written as two upper-case hex digits, so 0x0B becomes 0B.
    EXPECT_EQ(dictionary["unsolicited"][0]["notification_id"], "0B");
    EXPECT_TRUE(datetext::readFullyQualified(
        dictionary["unsolicited"][0]["time_stamp"].get<std::string>()));
    EXPECT_TRUE(datetext::readFullyQualified(dictionary["time_stamp"].get<std::string>()));
    // The code comes from the error handed to finalize().
    EXPECT_EQ(dictionary["error_code"], 21);
    EXPECT_FALSE(dictionary.contains("duration_ms")) << "no time passed";
}

TEST(KLVQualityIndicatorTest, ManagerDictionarySumsTheEventsAndNamesTheConnection) {
    KLVPinPlusReaderQualityIndicatorManager manager;
    // With nothing recorded, the list and the totals are present but empty, and neither a
    // configuration nor a connection type is given.
    EXPECT_EQ(manager.dictionaryRepresentation(),
              (Json{{"events", Json::array()}, {"total", Json::object()}}));

    manager.setReaderConfiguration(Json{{"transportType", "btle"}});
    for (uint64_t resends : {1, 2}) {
        auto event = std::make_shared<KLVPinPlusReaderQualityIndicatorEvent>();
        event->update([resends](KLVQualityIndicatorFigures& f) {
            f.resend = resends;
            f.commandLength = 6;
            f.ackReceived = 1;
        });
        manager.addEvent(event);
    }
    Json dictionary = manager.takeDictionaryRepresentation();
    EXPECT_EQ(dictionary["reader_configuration"], (Json{{"transportType", "btle"}}));
    // The connection type repeats the transport name found in the reader configuration.
    EXPECT_EQ(dictionary["connection_type"], "btle");
    EXPECT_EQ(dictionary["events"].size(), 2u);
    // The sums over both events are 6 + 6, 1 + 1 and 1 + 2. Figures that add up to zero are left
    // out, so these three keys are the whole object.
    EXPECT_EQ(dictionary["total"], (Json{{"cmd_length", 12}, {"ack_recv", 2}, {"resend", 3}}));
    EXPECT_TRUE(manager.events().empty()) << "taken, the events are gone";
}
