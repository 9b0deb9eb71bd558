/*
 * Checks KLVBluetoothManager by itself, without a command layer, against simulated readers of
 * several kinds. The tests cover scanning, connecting with its pairing value and time-outs,
 * cutting frames into chunks, decoding notifications, and the loss of link or power. A test acts
 * on the manager, lets the queues run with settle() or moves virtual time with advance(), and then
 * looks at callbacks, at what the RecordingLink heard and at the writes the peripheral recorded.
 * Limits in time are checked from both sides, just before and just after they are due.
 */
#include "payment/ReaderManager/PinPlusReader/CRC16.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothServices.h"
#include "tools/dez-reader-sim/tests/BluetoothFixture.h"

namespace dezsim::test {
namespace {

using payment::KLVBluetoothManager;
using platform::Bytes;
using platform::bluetooth::WriteType;
namespace ble = payment::klvble;

constexpr auto With = WriteType::WithResponse;
constexpr auto Without = WriteType::WithoutResponse;

// A frame whose encoding has the given length: bytes that need no escape, then the end pair.
Bytes frameEncodedAs(size_t encodedLength) {
    // The encoding adds two bytes at the end, so 41 asks for 39 bytes of 0x41. The length must be
    // at least 2, or the subtraction wraps round.
    return Bytes(encodedLength - 2, 0x41);
}

TEST_F(BluetoothFixture, AScanListsReadersOfEveryKindStrongestFirst) {
    // Added out of order, so that the order expected below (-50, -60, -70) has to come from
    // sorting. The Air advertises too, but the scan's mask leaves it out.
    addReader({.identifier = "base", .kind = DezBleKind::Base, .rssi = -70});
    addReader({.identifier = "csr", .kind = DezBleKind::CSR, .rssi = -50});
    addReader({.identifier = "air", .name = "Air 1", .kind = DezBleKind::Air, .rssi = -90});
    addReader({.identifier = "lite", .kind = DezBleKind::Lite, .rssi = -60});
    std::vector<std::vector<std::string>> updates;
    manager->startScanningForReadersWithMask(4, [&](auto readers, auto error) {
        EXPECT_FALSE(error);
        std::vector<std::string> ids;
        for (auto& r : readers) {
            ids.push_back(r->peripheralIdentifier());
        }
        updates.push_back(ids);
    });
    settle();
    ASSERT_FALSE(updates.empty());
    // Looks at the last update alone, since the earlier ones depend on how many readers had been
    // found by then.
    EXPECT_EQ(updates.back(), (std::vector<std::string>{"csr", "lite", "base"}));
    auto found = manager->discoveredReaders();
    ASSERT_EQ(found.size(), 3u);
    // The first is the CSR reader, which can be woken; the last is the Base reader, which can't.
    EXPECT_EQ(found[0]->readerWake(), payment::KLVBluetoothReaderWakeSupported);
    EXPECT_EQ(found[2]->readerWake(), payment::KLVBluetoothReaderWakeUnsupported);
    EXPECT_EQ(found[0]->readerProximity(), payment::KLVBluetoothReaderProximityNear);
}

// A second scan must not replace the running one's callback or filter.
TEST_F(BluetoothFixture, AScanDuringAScanGivesBusyAndTheFirstGoesOn) {
    addReader({.identifier = "csr", .kind = DezBleKind::CSR});
    int firstUpdates = 0;
    std::optional<platform::Error> secondError;
    int secondCalls = 0;
    manager->startScanningForReadersWithMask(4, [&](auto, auto) { ++firstUpdates; });
    settle();
    manager->startScanningForReadersWithMask(2, [&](auto readers, auto error) {
        ++secondCalls;
        EXPECT_TRUE(readers.empty());
        secondError = error;
    });
    settle();
    ASSERT_EQ(secondCalls, 1);
    EXPECT_EQ(secondError->code, payment::KLVReaderErrorBusy);
    EXPECT_EQ(secondError->domain, payment::kKLVReaderDomainIdentifier);
    EXPECT_TRUE(manager->isScanningForReaders());
    // Taken after the refusal. One more advertisement has to reach the first callback exactly
    // once, which shows that the first scan kept its callback.
    int before = firstUpdates;
    readers[0]->peripheral().advertise();
    settle();
    EXPECT_EQ(firstUpdates, before + 1);
    // The reader has now advertised again, yet it is listed once.
    EXPECT_EQ(manager->discoveredReaders().size(), 1u);
}

TEST_F(BluetoothFixture, ConnectingWakesAReaderWithItsPairingValue) {
    // Created before connecting, so that it hears the notification of this connection.
    NotificationLog notes;
    auto& sim = addReader({.identifier = "csr", .name = "DEZ+ 521004217", .kind = DezBleKind::CSR});
    auto reader = scanFor(sim);
    ASSERT_TRUE(reader);
    auto connection = connect(reader);
    ASSERT_EQ(connection->calls, 1);
    EXPECT_FALSE(connection->error);
    EXPECT_EQ(connection->reader, reader);
    EXPECT_TRUE(manager->hasValidReaderConnection());
    EXPECT_EQ(manager->currentBluetoothReader(), reader);
    const std::string name = "DEZ+ 521004217";
    // The value is the CRC of the advertised name, sent as two bytes with the low one first: a CRC
    // of 0x1234 would go out as 34 12.
    uint16_t crc = payment::calculateCRC16(Bytes(name.begin(), name.end()));
    EXPECT_EQ(sim.peripheral().writes(ble::kPinPlusWake),
              std::vector<Bytes>{
                  Bytes({static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)})});
    // The link layer is told of the wake separately from the connect callback.
    EXPECT_EQ(link->wakes(), std::vector<bool>{true});
    EXPECT_EQ(notes.count(payment::KLVReaderBluetoothNotificationDidConnect), 1);
    ASSERT_FALSE(notes.heard.empty());
    // The sender is the manager's plain address, by which an observer can tell one manager from
    // another.
    EXPECT_EQ(notes.heard.back().sender, manager.get());
}

TEST_F(BluetoothFixture, ThePairingValueOfTheAirIsItsName) {
    // Unlike the CSR reader, whose value is a two-byte checksum, an Air gets the bytes of its
    // name, here eight of them.
    auto& sim = addReader({.identifier = "air", .name = "Air 0042", .kind = DezBleKind::Air});
    ASSERT_TRUE(connectTo(sim));
    EXPECT_EQ(sim.peripheral().writes(ble::kAirConnect),
              std::vector<Bytes>{Bytes({'A', 'i', 'r', ' ', '0', '0', '4', '2'})});
    // The same value can be asked for by name, without a connection.
    EXPECT_EQ(manager->readerPasswordForReaderShortName("Air 0042"),
              Bytes({'A', 'i', 'r', ' ', '0', '0', '4', '2'}));
}

// Anyone who knows the advertised name can compute the value, so it must not open anything
// by itself: a reader answering a wrong value stays asleep and the connection is not valid.
TEST_F(BluetoothFixture, AReaderThatStaysAsleepGivesNoValidConnection) {
    auto& sim = addReader({.identifier = "csr", .kind = DezBleKind::CSR});
    // This handler acknowledges a write without acting on it. The write succeeds on the radio, but
    // nothing wakes the reader.
    sim.peripheral().setWriteHandler([](const std::string&, const Bytes&) {
        return platform::bluetooth::SimulatedPeripheral::WriteReply::Acknowledge;
    });
    auto reader = scanFor(sim);
    auto connection = connect(reader);
    EXPECT_EQ(connection->calls, 0);
    // The limit lies between 3.4 and 3.6 seconds: nothing has been reported after 3.4, and 0.2
    // later the callback and the link have both heard of the failure. The connect itself used no
    // virtual time.
    advance(3.4);
    EXPECT_EQ(connection->calls, 0);
    advance(0.2);
    ASSERT_EQ(connection->calls, 1);
    EXPECT_EQ(connection->error->code, payment::KLVReaderErrorTransportFailure);
    EXPECT_EQ(link->wakes(), std::vector<bool>{false});
    EXPECT_FALSE(manager->hasValidReaderConnection());
}

TEST_F(BluetoothFixture, ConnectingAConnectedReaderIsRefused) {
    auto& sim = addReader({.identifier = "base", .kind = DezBleKind::Base});
    ASSERT_TRUE(connectTo(sim));
    // The refusal comes through the callback, once and without a reader, and the connection that
    // exists is left as it was.
    auto again = connect(manager->currentBluetoothReader());
    ASSERT_EQ(again->calls, 1);
    EXPECT_EQ(again->reader, nullptr);
    EXPECT_EQ(again->error->code, payment::KLVReaderErrorConnectionFailed);
    EXPECT_TRUE(manager->hasValidReaderConnection());
    // Built from an identifier alone, with no scan that found it. The attempt is refused with the
    // same code.
    auto unseen = connect(
        payment::KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier("never-seen-reader"));
    EXPECT_EQ(unseen->error->code, payment::KLVReaderErrorConnectionFailed);
}

TEST_F(BluetoothFixture, ConnectTimeOutsFollowTheReaderKind) {
    // With retrieved set, the case uses connectToRetrievedReader, which takes no callback, so its
    // time-out shows in the link's wake reports alone.
    struct Case {
        DezBleKind kind;
        bool retrieved;
        double seconds;
    };
    // Base and CSR readers get 5 seconds. Lite and Air get 35, but 10 when they are connected as
    // retrieved readers.
    const Case cases[] = {{DezBleKind::Base, false, 5},  {DezBleKind::CSR, false, 5},
                          {DezBleKind::Lite, false, 35}, {DezBleKind::Lite, true, 10},
                          {DezBleKind::Air, false, 35},  {DezBleKind::Air, true, 10}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        auto& sim = addReader({.identifier = "reader-" + std::to_string(n++), .kind = c.kind});
        auto reader = scanFor(sim);
        ASSERT_TRUE(reader);
        // Out of range only after the scan has found it, so the attempt starts and then can't
        // finish.
        sim.peripheral().setInRange(false);
        // Counts wake reports, as a connect that times out is reported to the link as a failed
        // wake. The link is shared by the cases, so the check is on the difference.
        auto errorsBefore = link->wakes().size();
        std::shared_ptr<Connection> connection = std::make_shared<Connection>();
        if (c.retrieved) {
            EXPECT_TRUE(manager->connectToRetrievedReader(reader));
            settle();
        } else {
            connection = connect(reader);
        }
        // For a limit of 5 seconds this stops at 4.9, where nothing may have been reported; the
        // next step goes to 5.1.
        advance(c.seconds - 0.1);
        EXPECT_EQ(link->wakes().size(), errorsBefore);
        EXPECT_EQ(connection->calls, 0);
        advance(0.2);
        EXPECT_EQ(link->wakes().size(), errorsBefore + 1);
        if (!c.retrieved) {
            ASSERT_EQ(connection->calls, 1);
            EXPECT_EQ(connection->error->code, payment::KLVReaderErrorTransportFailure);
        }
        // The reader is given up after the time-out, which leaves the manager free for the next
        // case.
        EXPECT_EQ(manager->currentBluetoothReader(), nullptr);
    }
}

TEST_F(BluetoothFixture, FramesAreCutIntoChunksOfTwentyBytes) {
    auto& sim = addReader({.identifier = "base", .kind = DezBleKind::Base});
    // The frames sent here aren't real commands; the reader is told to ignore them so that it
    // sends nothing back.
    sim.reader().setKnobs({.ignoreCommands = kAlways});
    ASSERT_TRUE(connectTo(sim));
    // 41 leaves a last chunk of one byte, while 40 ends exactly on a chunk and must not be
    // followed by an empty one.
    for (size_t length : {41u, 40u}) {
        sim.peripheral().setInRange(true);
        // The recorded writes pile up over both rounds, so each round looks at those after this
        // point.
        auto before = sim.peripheral().writes(ble::kPinPlusData).size();
        manager->sendData(frameEncodedAs(length));
        settle();
        auto writes = sim.peripheral().writes(ble::kPinPlusData);
        std::vector<size_t> sizes;
        for (auto i = before; i < writes.size(); ++i) {
            sizes.push_back(writes[i].size());
        }
        EXPECT_EQ(sizes,
                  (length == 41 ? std::vector<size_t>{20, 20, 1} : std::vector<size_t>{20, 20}));
    }
    // Both frames together, 41 + 40 bytes: nothing was lost or written twice.
    EXPECT_EQ(sim.peripheral().received(ble::kPinPlusData).size(), 81u);
}

TEST_F(BluetoothFixture, EveryFifthChunkWaitsForAResponseWhereTheReaderAllowsIt) {
    struct Case {
        DezBleKind kind;
        std::vector<WriteType> types;
    };
    // The response to the fifth chunk makes the sender wait for the reader now and then, while the
    // others go out without waiting. The Base reader is written with a response throughout.
    const Case cases[] = {
        {DezBleKind::CSR, {Without, Without, Without, Without, With, Without}},
        {DezBleKind::Lite, {Without, Without, Without, Without, With, Without}},
        {DezBleKind::Air, {Without, Without, Without, Without, With, Without}},
        {DezBleKind::Base, {With, With, With, With, With, With}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        auto& sim = addReader({.identifier = "cadence-" + std::to_string(n++), .kind = c.kind});
        sim.reader().setKnobs({.ignoreCommands = kAlways});
        ASSERT_TRUE(connectTo(sim));
        // 110 bytes make five chunks of 20 and one of 10, enough to see the fifth and that the
        // sixth goes without a response again.
        manager->sendData(frameEncodedAs(110));
        settle();
        // Reads the types on the data characteristic, so the pairing write doesn't count among the
        // six.
        EXPECT_EQ(sim.peripheral().writeTypes(sim.dataWriteUUID()), c.types);
        // The manager holds one connection at a time, so the next case needs this one closed.
        manager->disconnectFromReader();
        settle();
    }
}

TEST_F(BluetoothFixture, ASendWhileTheReaderIsWokenIsRefused) {
    auto& sim = addReader({.identifier = "csr", .kind = DezBleKind::CSR});
    auto reader = scanFor(sim);
    // Keeps the connection from completing, so the reader is still being woken when the send
    // comes.
    sim.peripheral().setInRange(false);
    // True says that the attempt has started, not that the reader is connected.
    EXPECT_TRUE(manager->connectToRetrievedReader(reader));
    manager->wakeReader(reader->peripheralIdentifier());
    settle();
    manager->sendData({0x02, 0x00});
    settle();
    // A reader is chosen but not ready, which has its own code; with no reader at all the send
    // gives KLVReaderErrorTransportFailure instead.
    EXPECT_EQ(link->errors(), std::vector<long>{payment::KLVReaderErrorBluetoothSendFailed});
    EXPECT_TRUE(sim.peripheral().writes(ble::kPinPlusCSRData).empty());
    // The refused send doesn't end the attempt: the reader is still the current one.
    EXPECT_EQ(manager->currentBluetoothReader(), reader);
}

TEST_F(BluetoothFixture, ASendWithoutAConnectionFailsWithTheTransportError) {
    // The send returns nothing to its caller, so the error can be seen at the link alone, after
    // the queue has run.
    manager->sendData({0x02, 0x00});
    settle();
    EXPECT_EQ(link->errors(), std::vector<long>{payment::KLVReaderErrorTransportFailure});
}

// The link lost after the second chunk: the third is never written, the link hears the
// transport error, and the disconnect notification carries the radio's error.
TEST_F(BluetoothFixture, ALinkLostInTheMiddleOfAFrameFailsTheSend) {
    NotificationLog notes;
    auto& sim = addReader({.identifier = "base", .kind = DezBleKind::Base});
    ASSERT_TRUE(connectTo(sim));
    sim.dropAfterWrites(2);
    // 55 bytes would be chunks of 20, 20 and 15; the link goes after the second, so two writes are
    // recorded.
    manager->sendData(frameEncodedAs(55));
    settle();
    EXPECT_EQ(sim.peripheral().writes(ble::kPinPlusData).size(), 2u);
    EXPECT_EQ(link->errors(), std::vector<long>{payment::KLVReaderErrorTransportFailure});
    EXPECT_FALSE(manager->hasValidReaderConnection());
    // The loss, then the end of the reconnection a reader without wake starts by itself.
    ASSERT_EQ(notes.count(payment::KLVReaderBluetoothNotificationDidDisconnect), 2);
    // Finds the first of the two, which belongs to the loss and carries the error; the second is
    // the last notification heard.
    auto note = std::find_if(notes.heard.begin(), notes.heard.end(), [](const auto& n) {
        return n.name == payment::KLVReaderBluetoothNotificationDidDisconnect;
    });
    EXPECT_EQ(note->sender, manager.get());
    auto error = note->userInfo.find(payment::KLVReaderBluetoothNotificationKeyError);
    ASSERT_NE(error, note->userInfo.end());
    // The error travels as a std::any and has to be a platform::Error, or the cast throws. Its
    // domain is the radio's, not that of the reader errors the link hears.
    EXPECT_EQ(std::any_cast<platform::Error>(error->second).domain,
              platform::bluetooth::kErrorDomain);
    // The end of the reconnection is reported without an error.
    EXPECT_TRUE(notes.heard.back().userInfo.empty());
}

TEST_F(BluetoothFixture, AnEscapeSplitAcrossTwoNotificationsDecodes) {
    auto& sim = addReader({.identifier = "base", .kind = DezBleKind::Base});
    ASSERT_TRUE(connectTo(sim));
    // The first notification stops after the escape byte 0E, and the FC that opens the second
    // completes it to 0C. Then 03 and 0E 0E end the frame 02 00 0C 03. The 04 left over begins the
    // next frame, which the last notification ends, so the decoder keeps its state between
    // notifications and between frames.
    sim.peripheral().notify(ble::kPinPlusData, {0x02, 0x0C, 0x0E});
    sim.peripheral().notify(ble::kPinPlusData, {0xFC, 0x03, 0x0E, 0x0E, 0x04});
    sim.peripheral().notify(ble::kPinPlusData, {0x0E, 0x0E});
    settle();
    EXPECT_EQ(link->data(), (std::vector<Bytes>{{0x02, 0x00, 0x0C, 0x03}, {0x04}}));
}

TEST_F(BluetoothFixture, PowerOffEndsTheScanAndASavedReaderConnectsOnceItIsBack) {
    NotificationLog notes;
    auto& sim = addReader({.identifier = "csr", .kind = DezBleKind::CSR});
    auto reader = scanFor(sim);
    // The callback also runs for updates of the list, without an error, so all its errors are kept
    // and the last one is checked.
    std::vector<std::optional<platform::Error>> scanErrors;
    manager->startScanningForReadersWithMask(4, [&](auto, auto e) { scanErrors.push_back(e); });
    settle();
    // Switching on has already been reported by now, so the check below looks for one more.
    int stateNotes = notes.count(payment::KLVReaderBluetoothNotificationCentralDidUpdateState);
    radio->setPowered(false);
    settle();
    ASSERT_FALSE(scanErrors.empty());
    EXPECT_EQ(scanErrors.back()->code, payment::KLVReaderErrorBluetoothPoweredOff);
    EXPECT_FALSE(manager->isScanningForReaders());
    EXPECT_EQ(notes.count(payment::KLVReaderBluetoothNotificationCentralDidUpdateState),
              stateNotes + 1);
    // False, because nothing can be connected without power. The manager remembers the reader all
    // the same and connects it when the power returns, with no further call.
    EXPECT_FALSE(manager->connectToRetrievedReader(reader));
    radio->setPowered(true);
    settle();
    EXPECT_TRUE(manager->hasValidReaderConnection());
    EXPECT_EQ(manager->currentBluetoothReader(), reader);
}

TEST_F(BluetoothFixture, TheCentralStateFollowsTheRadio) {
    using platform::bluetooth::PowerState;
    // Read before the queues have run, as the central gives its state through them. A caller has
    // to expect Unknown just after create().
    EXPECT_EQ(manager->centralState(), PowerState::Unknown) << "the central reports later";
    settle();
    EXPECT_EQ(manager->centralState(), PowerState::PoweredOn);
    radio->setPowered(false);
    settle();
    EXPECT_EQ(manager->centralState(), PowerState::PoweredOff);
}

TEST_F(BluetoothFixture, AWakeOfAnAwakeConnectedReaderAnswersAtOnce) {
    auto& sim = addReader({.identifier = "csr", .kind = DezBleKind::CSR});
    ASSERT_TRUE(connectTo(sim));
    // Given by the peripheral's identifier, not its name.
    manager->wakeReader("csr");
    settle();
    // The first report is from connecting, the second from this call. No time was moved in
    // between, so the answer doesn't wait for a timer.
    EXPECT_EQ(link->wakes(), (std::vector<bool>{true, true}));
}

// The request is the reader's name and the mode-change suffix, written with response to the
// wake characteristic of a DEZ+ reader or the connect characteristic of an Air; the link goes
// half a second later.
TEST_F(BluetoothFixture, AModeChangeAsksTheReaderAndThenLeavesTheLink) {
    struct Case {
        DezBleKind kind;
        const char* name;
        const char* characteristic;
    };
    for (const Case& c : {Case{DezBleKind::CSR, "DEZ+ 521004217", ble::kPinPlusWake},
                          Case{DezBleKind::Air, "Air 0042", ble::kAirConnect}}) {
        SCOPED_TRACE(c.name);
        // The name doubles as the identifier, which keeps the two readers apart on the radio.
        auto& sim = addReader({.identifier = c.name, .name = c.name, .kind = c.kind});
        ASSERT_TRUE(connectTo(sim));
        // Created after connecting and anew for each case, so the counts below start from zero.
        NotificationLog notes;
        // Connecting has already written to the same characteristic; the request must add exactly
        // one write to those.
        const size_t pairingWrites = sim.wakeWrites().size();
        ASSERT_TRUE(manager->changeBTMode());
        settle();
        // Name and suffix follow each other directly, with no separator or terminator, and the
        // characteristic gets these bytes as they are.
        const std::string request = std::string(c.name) + "3f9a0c6e2";
        ASSERT_EQ(sim.wakeWrites().size(), pairingWrites + 1);
        EXPECT_EQ(sim.wakeWrites().back(), Bytes(request.begin(), request.end()));
        EXPECT_EQ(sim.peripheral().writeTypes(c.characteristic).back(), With);
        // 0.4 seconds after the request the link still stands; the further 0.1 reaches the half
        // second, at which it is closed.
        advance(0.4);
        EXPECT_TRUE(manager->hasValidReaderConnection()) << "the reader gets time to read it";
        EXPECT_EQ(notes.count(payment::KLVReaderBluetoothNotificationDidDisconnect), 0);
        advance(0.1);
        EXPECT_EQ(notes.count(payment::KLVReaderBluetoothNotificationDidDisconnect), 1);
        EXPECT_EQ(manager->currentBluetoothReader(), nullptr);
        EXPECT_FALSE(manager->hasValidReaderConnection());
    }
}

TEST_F(BluetoothFixture, AModeChangeWithoutAReaderToAskAnswersNoAndWritesNothing) {
    // In range but not connected. It shows that a mode change isn't sent to a reader merely
    // because it is nearby.
    auto& csr = addReader({.identifier = "csr", .kind = DezBleKind::CSR});
    EXPECT_FALSE(manager->changeBTMode()) << "no reader connected";
    auto& base = addReader({.identifier = "base", .kind = DezBleKind::Base});
    ASSERT_TRUE(connectTo(base));
    EXPECT_FALSE(manager->changeBTMode()) << "a reader without a wake characteristic";
    // Twice the half second after which an accepted mode change closes the link, so a disconnect
    // set by mistake would show here.
    advance(1);
    EXPECT_TRUE(csr.wakeWrites().empty());
    EXPECT_TRUE(manager->hasValidReaderConnection());
}

TEST_F(BluetoothFixture, PropertyNames) {
    // The bits are those of the Bluetooth GATT properties: 0x02 read, 0x08 write, 0x10 notify.
    // Each name is followed by a space, the last one too.
    EXPECT_EQ(KLVBluetoothManager::printableCBCharacteristicsProperty(0x02 | 0x08 | 0x10),
              "Read Write Notify ");
}

} // namespace
} // namespace dezsim::test
