/*
 * Runs the connection manager against a simulated printer and checks what a recording delegate
 * hears. Events reach the delegate through the main queue, so a test has to run the loop, by
 * waiting for an event or by draining what is pending, before it looks at the record. Tests about
 * timing use a virtual clock and move it themselves, after waiting until the watch task sleeps on
 * it; the others run in real time. Accessory events come from a scripted source or from a
 * simulated accessory backend.
 */
#include "printer-extension/manager/PortavoExtManager.h"
#include "platform/accessory/SimulatedAccessoryBackend.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "printer-extension/manager/StatusWord.h"
#include "printer-port/AccessoryPrinters.h"
#include "printer-port/tests/SimulatedPrinter.h"
#include "tools/printer-sim/AccessoryPrinter.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using platform::Bytes;
using namespace std::chrono_literals;

namespace {

// Writes down every delegate call in the order it arrives, the manager's forms marked with ":".
class RecordingDelegate : public PortavoExtManagerDelegate {
public:
    // Holds both forms of each event, so one change adds two entries, such as "online" and
    // "online:".
    std::vector<std::string> events;
    // Filled by the plain form alone, so its size is the number of scans delivered.
    std::vector<Bytes> barcodes;

    // Matches the whole entry: counting "online" leaves out "online:".
    size_t count(const std::string& event) const {
        return size_t(std::count(events.begin(), events.end(), event));
    }

    void didPrinterImpossible() override { events.push_back("impossible"); }
    void didPrinterImpossible(PortavoExtManager&) override { events.push_back("impossible:"); }
    void didPrinterOnline() override { events.push_back("online"); }
    void didPrinterOnline(PortavoExtManager&) override { events.push_back("online:"); }
    void didPrinterOffline() override { events.push_back("offline"); }
    void didPrinterOffline(PortavoExtManager&) override { events.push_back("offline:"); }
    void didPrinterPaperReady() override { events.push_back("paperReady"); }
    void didPrinterPaperReady(PortavoExtManager&) override { events.push_back("paperReady:"); }
    void didPrinterPaperNearEmpty() override { events.push_back("paperNearEmpty"); }
    void didPrinterPaperNearEmpty(PortavoExtManager&) override {
        events.push_back("paperNearEmpty:");
    }
    void didPrinterPaperEmpty() override { events.push_back("paperEmpty"); }
    void didPrinterPaperEmpty(PortavoExtManager&) override { events.push_back("paperEmpty:"); }
    void didPrinterCoverOpen() override { events.push_back("coverOpen"); }
    void didPrinterCoverOpen(PortavoExtManager&) override { events.push_back("coverOpen:"); }
    void didPrinterCoverClose() override { events.push_back("coverClose"); }
    void didPrinterCoverClose(PortavoExtManager&) override { events.push_back("coverClose:"); }
    void didCashDrawerOpen() override { events.push_back("drawerOpen"); }
    void didCashDrawerOpen(PortavoExtManager&) override { events.push_back("drawerOpen:"); }
    void didCashDrawerClose() override { events.push_back("drawerClose"); }
    void didCashDrawerClose(PortavoExtManager&) override { events.push_back("drawerClose:"); }
    void didBarcodeReaderImpossible() override { events.push_back("readerImpossible"); }
    void didBarcodeReaderImpossible(PortavoExtManager&) override {
        events.push_back("readerImpossible:");
    }
    void didBarcodeReaderConnect() override { events.push_back("readerConnect"); }
    void didBarcodeReaderConnect(PortavoExtManager&) override {
        events.push_back("readerConnect:");
    }
    void didBarcodeReaderDisconnect() override { events.push_back("readerDisconnect"); }
    void didBarcodeReaderDisconnect(PortavoExtManager&) override {
        events.push_back("readerDisconnect:");
    }
    void didBarcodeDataReceive(const Bytes& data) override {
        events.push_back("barcode");
        barcodes.push_back(data);
    }
    void didBarcodeDataReceive(PortavoExtManager&, const Bytes&) override {
        events.push_back("barcode:");
    }
    // The word is part of the entry, so a test can wait for one particular status.
    void didStatusUpdate(const std::string& word) override { events.push_back("status " + word); }
    void didStatusUpdate(PortavoExtManager&, const std::string& word) override {
        events.push_back("status: " + word);
    }
    void didAccessoryConnectSuccess() override { events.push_back("accessoryConnected"); }
    void didAccessoryConnectSuccess(PortavoExtManager&) override {
        events.push_back("accessoryConnected:");
    }
    void didAccessoryConnectFailure() override { events.push_back("accessoryFailed"); }
    void didAccessoryConnectFailure(PortavoExtManager&) override {
        events.push_back("accessoryFailed:");
    }
    void didAccessoryDisconnect() override { events.push_back("accessoryLost"); }
    void didAccessoryDisconnect(PortavoExtManager&) override { events.push_back("accessoryLost:"); }
};

// Accessory events as the platform would deliver them, for as long as someone listens.
class ScriptedAccessories : public AccessoryEventSource {
public:
    Token startListening(Handler connected, Handler disconnected) override {
        connected_ = std::move(connected);
        disconnected_ = std::move(disconnected);
        ++starts;
        // A fixed token, which stopListening checks to show that the manager gives back the one it
        // received.
        return 7;
    }
    void stopListening(Token token) override {
        EXPECT_EQ(token, 7u);
        // Dropping the handlers makes listening() false again.
        connected_ = nullptr;
        disconnected_ = nullptr;
        ++stops;
    }
    bool listening() const { return connected_ != nullptr; }
    // Call this and disconnect only while listening() is true, since there are no handlers
    // otherwise. The handler runs directly on the calling thread.
    void connect(const AccessoryEvent& event) { connected_(event); }
    void disconnect(const AccessoryEvent& event) { disconnected_(event); }

    // These count registrations, so a test can tell never listening from having listened and
    // stopped.
    int starts = 0;
    int stops = 0;

private:
    Handler connected_;
    Handler disconnected_;
};

// The reader's notice that a barcode reader is watched.
const std::string readerNotice = "1B 1D 42 33";

class PortavoExtManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<PortavoExtManager>
    makeManager(int64_t type, std::shared_ptr<platform::Clock> clock = nullptr) {
        // "9100" keeps the status on the data connection and skips the model probe, so a
        // printer that went away fails at once.
        auto manager = PortavoExtManager::initWithType(
            type, sim->portName(), "9100", 10000,
            clock ? clock : std::make_shared<platform::MonotonicClock>());
        // The manager keeps a weak pointer; the fixture's member is what keeps the delegate alive.
        manager->setDelegate(delegate);
        return manager;
    }
    // Runs the main loop until the condition holds, and gives up after 20 seconds.
    bool waitFor(const std::function<bool()>& done) {
        return loop.runUntil(done, std::chrono::seconds(20));
    }
    // Counts from the start of the test, so a repeated event needs a higher number: 2 waits for
    // the second one ever recorded. Waiting for the ":" form means that the plain form has arrived
    // too.
    bool waitForEvent(const std::string& event, size_t times = 1) {
        return waitFor([&] { return delegate->count(event) >= times; });
    }
    // Everything the simulator has received so far, across all connections of the test.
    std::string received() const { return platform::hexString(sim->received()); }
    size_t occurrences(const std::string& haystack, const std::string& needle) const {
        size_t n = 0;
        // Moves on by one character after each hit, so overlapping matches count as well.
        for (size_t at = haystack.find(needle); at != std::string::npos;
             at = haystack.find(needle, at + 1)) {
            ++n;
        }
        return n;
    }

    platform::HeadlessLoop loop;
    // Shared by all managers a test makes, so the counts add up across them.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::unique_ptr<printersim::PrinterSim> sim = startSimulatedPrinter();
};

} // namespace

TEST_F(PortavoExtManagerTest, TheFirstPassReportsEveryStateThenTheStatusWordInOrder) {
    printersim::PrinterConditions conditions;
    conditions.offline = true;
    conditions.coverOpen = true;
    // Set before connecting, so the first pass already sees them.
    sim->setConditions(conditions);
    auto manager = makeManager(0);
    ASSERT_TRUE(manager->connect());
    // The status word is the last thing a pass sends, so all earlier events of the pass are
    // recorded once it is here. Offline 08000000 and cover open 20000000 give 28000000.
    ASSERT_TRUE(waitForEvent("status: 28000000"));
    const std::vector<std::string> expected{
        "offline",    "offline:",    "paperReady",   "paperReady:",     "coverOpen",
        "coverOpen:", "drawerClose", "drawerClose:", "status 28000000", "status: 28000000"};
    // Comparing the whole list checks the order and also that nothing else was sent.
    EXPECT_EQ(delegate->events, expected);
    EXPECT_EQ(manager->printerStatus(), printerwatch::PrinterOffline);
    EXPECT_EQ(manager->printerCoverStatus(), printerwatch::CoverOpen);
    EXPECT_EQ(manager->cashDrawerStatus(), printerwatch::DrawerClosed);
    EXPECT_TRUE(manager->disconnect());
}

TEST_F(PortavoExtManagerTest, AChangeIsReportedOnTheNextPassWithANewStatusWord) {
    auto manager = makeManager(0);
    ASSERT_TRUE(manager->connect());
    // Waits out the first pass, so the drawer change below is seen as a change and not as a first
    // report.
    ASSERT_TRUE(waitForEvent("status: 00000000"));
    printersim::PrinterConditions conditions;
    conditions.drawerOpen = true;
    sim->setConditions(conditions);
    ASSERT_TRUE(waitForEvent("status: 04000000"));
    EXPECT_EQ(delegate->count("drawerOpen"), 1u);
    // The printer stayed online through the later passes, so that event is not repeated.
    EXPECT_EQ(delegate->count("online"), 1u);
    // The switch itself does not move. Turning the polarity round makes the same reading mean
    // closed, which the next pass reports as a change.
    manager->setCashDrawerOpenActiveHigh(false);
    ASSERT_TRUE(waitForEvent("status: 00000000", 2));
    // One from the first pass and one from the changed polarity.
    EXPECT_EQ(delegate->count("drawerClose"), 2u);
    EXPECT_TRUE(manager->disconnect());
    // Disconnecting puts the values back to 0, the state before any pass.
    EXPECT_EQ(manager->printerStatus(), 0);
    EXPECT_EQ(manager->cashDrawerStatus(), 0);
}

TEST_F(PortavoExtManagerTest, TheTypeDecidesWhichTasksRunAndWhetherTheReaderIsTold) {
    printersim::PrinterConditions conditions;
    conditions.barcodeReaderAttached = true;
    sim->setConditions(conditions);

    auto printerOnly = makeManager(0);
    ASSERT_TRUE(printerOnly->connect());
    ASSERT_TRUE(waitForEvent("status: 00000000"));
    EXPECT_TRUE(printerOnly->disconnect());
    // Type 0 neither writes the notice at opening nor asks the reader anything.
    EXPECT_EQ(occurrences(received(), readerNotice), 0u);
    EXPECT_EQ(sim->counters().readerRequests, 0);

    auto readerOnly = makeManager(2);
    ASSERT_TRUE(readerOnly->connect());
    ASSERT_TRUE(waitForEvent("readerConnect:"));
    // Keeps the reader task going for several requests before the stop.
    ASSERT_TRUE(
        sim->waitUntil([](auto& c) { return c.readerRequests >= 5; }, std::chrono::seconds(20)));
    EXPECT_TRUE(readerOnly->disconnect());
    // Drains the queue first, so a status word from a wrongly started printer task would be
    // counted below. The one expected word is from the type 0 manager.
    loop.runPending();
    EXPECT_EQ(delegate->count("status: 00000000"), 1u) << "the printer task ran for type 2";
    EXPECT_EQ(occurrences(received(), readerNotice), 1u);

    auto both = makeManager(1);
    ASSERT_TRUE(both->connect());
    // The second word overall, after the one from the type 0 manager; the reader's second connect
    // event likewise follows the type 2 manager's.
    ASSERT_TRUE(waitForEvent("status: 00000000", 2));
    ASSERT_TRUE(waitForEvent("readerConnect:", 2));
    EXPECT_TRUE(both->disconnect());
    // One notice for each opening with type 1 or 2.
    EXPECT_EQ(occurrences(received(), readerNotice), 2u);
}

TEST_F(PortavoExtManagerTest, ATypeOutsideTheTableOpensThePortAndWatchesNothing) {
    auto clock = std::make_shared<platform::VirtualClock>();
    auto manager = makeManager(3, clock);
    ASSERT_TRUE(manager->connect());
    EXPECT_TRUE(manager->port());
    // A watch task would begin by sleeping on this clock, so no waiter within 300 ms of real time
    // shows that no task was started.
    EXPECT_FALSE(clock->waitForWaiters(1, std::chrono::milliseconds(300)));
    EXPECT_TRUE(manager->disconnect());
    // The port is released even though there were no tasks to join.
    EXPECT_FALSE(manager->port());
    loop.runPending();
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(PortavoExtManagerTest, AnUnreachablePrinterIsReportedOnceAndItsWordEveryFiveMinutes) {
    auto clock = std::make_shared<platform::VirtualClock>();
    auto manager = makeManager(0, clock);
    ASSERT_TRUE(manager->connect());
    // Once the task sleeps in its first delay, opening is over and no pass has run.
    ASSERT_TRUE(clock->waitForWaiters(1, 10s));
    // Stopped after the opening succeeded, so it is the first pass that finds the printer gone.
    sim->stop();
    // Ends the first delay; the word sent at 0.1 s is where the five minutes start.
    ASSERT_TRUE(clock->advance(platform::milliseconds(100)));
    ASSERT_TRUE(waitForEvent("status: 08000000"));
    EXPECT_EQ(manager->printerStatus(), printerwatch::unreachable);

    // The clock now stands at 300.0 s, which is 299.9 s after the first word and so too early for
    // a second.
    ASSERT_TRUE(clock->advance(platform::milliseconds(299'900)));
    loop.runPending();
    EXPECT_EQ(delegate->count("status: 08000000"), 1u);
    // Takes in the pass due at 300.1 s, exactly 300 s after the first word, and that is enough for
    // the next one.
    ASSERT_TRUE(clock->advance(platform::milliseconds(200)));
    ASSERT_TRUE(waitForEvent("status: 08000000", 2));
    // Later failed passes repeat the word but not the event.
    EXPECT_EQ(delegate->count("impossible"), 1u);
    EXPECT_EQ(delegate->count("impossible:"), 1u);
    EXPECT_TRUE(manager->disconnect());
}

TEST_F(PortavoExtManagerTest, NoPollHappensWhileTheOwnerHoldsTheLock) {
    auto clock = std::make_shared<platform::VirtualClock>();
    auto manager = makeManager(0, clock);
    ASSERT_TRUE(manager->connect());
    ASSERT_TRUE(clock->waitForWaiters(1, 10s));
    ASSERT_TRUE(clock->advance(platform::milliseconds(100)));
    ASSERT_TRUE(waitForEvent("status: 00000000"));
    // The task is back in its pause, so no pass is under way when the lock is taken.
    ASSERT_TRUE(clock->waitForWaiters(1, 10s));
    // The status read at opening and the first pass each prompted the printer once.
    ASSERT_TRUE(sim->waitUntil([](auto& c) { return c.statusPrompts >= 2; }, 10s));
    int promptsBefore = sim->counters().statusPrompts;
    {
        std::lock_guard held(manager->lock());
        // More than the 300 seconds after which a word falls due, yet skipped passes send no word
        // either.
        ASSERT_TRUE(clock->advance(platform::seconds(301)));
        loop.runPending();
        EXPECT_EQ(sim->counters().statusPrompts, promptsBefore);
        EXPECT_EQ(delegate->count("status: 00000000"), 1u);
    }
    // Brings the next try, which gets the lock, polls the printer and sends the overdue word.
    ASSERT_TRUE(clock->advance(platform::seconds(1)));
    ASSERT_TRUE(waitForEvent("status: 00000000", 2));
    EXPECT_TRUE(sim->waitUntil([&](auto& c) { return c.statusPrompts > promptsBefore; }, 10s));
    EXPECT_TRUE(manager->disconnect());
}

TEST_F(PortavoExtManagerTest, DisconnectEndsBothTasksAndASecondConnectWatchesAgain) {
    printersim::PrinterConditions conditions;
    conditions.barcodeReaderAttached = true;
    sim->setConditions(conditions);
    auto manager = makeManager(1);
    ASSERT_TRUE(manager->connect());
    ASSERT_TRUE(waitForEvent("status: 00000000"));
    ASSERT_TRUE(waitForEvent("readerConnect:"));
    // Returns only when both tasks have been joined, which needs the single stop signal to pass
    // from one to the other.
    EXPECT_TRUE(manager->disconnect());
    EXPECT_FALSE(manager->active());
    EXPECT_EQ(manager->barcodeReaderStatus(), 0);
    // Read after the tasks have ended, so a higher number later must come from the second
    // connection.
    int requests = sim->counters().readerRequests;
    ASSERT_TRUE(manager->connect());
    // The values were reset, so the second connection reports unchanged states again. A stop
    // signal left over from the first would have ended its tasks early.
    ASSERT_TRUE(waitForEvent("status: 00000000", 2));
    ASSERT_TRUE(waitForEvent("readerConnect:", 2));
    EXPECT_GT(sim->counters().readerRequests, requests);
    EXPECT_TRUE(manager->disconnect());
}

TEST_F(PortavoExtManagerTest, ScannedDataReachesTheDelegateAndOversizeDataDoesNot) {
    printersim::PrinterConditions conditions;
    conditions.barcodeReaderAttached = true;
    conditions.barcodeData = platform::bytesOf("4006381333931");
    sim->setConditions(conditions);
    auto manager = makeManager(2);
    ASSERT_TRUE(manager->connect());
    ASSERT_TRUE(waitForEvent("barcode:"));
    // The scan is delivered once, not again on each later pass.
    ASSERT_EQ(delegate->barcodes.size(), 1u);
    EXPECT_EQ(platform::textOf(delegate->barcodes[0]), "4006381333931");
    // The reader is reported as attached before its first data.
    EXPECT_EQ(delegate->events[0], "readerConnect");

    // Still fetched from the printer, but not handed to the delegate.
    conditions.barcodeData = Bytes(1025, 'x');
    sim->setConditions(conditions);
    // The first fetch was the good scan, the second is the oversize one.
    ASSERT_TRUE(sim->waitUntil([](auto& c) { return c.barcodeDataFetches >= 2; },
                               std::chrono::seconds(20)));
    int requests = sim->counters().readerRequests;
    // Two further requests show that the task went on after the oversize fetch; draining the queue
    // then brings out any barcode event it might have sent.
    ASSERT_TRUE(sim->waitUntil([&](auto& c) { return c.readerRequests >= requests + 2; },
                               std::chrono::seconds(20)));
    loop.runPending();
    EXPECT_EQ(delegate->barcodes.size(), 1u);
    // Data that is too long does not make the reader count as unreachable.
    EXPECT_EQ(manager->barcodeReaderStatus(), printerwatch::ReaderAttached);
    EXPECT_TRUE(manager->disconnect());
}

TEST_F(PortavoExtManagerTest, ASilentReaderIsUnreachable) {
    // No reader is attached in the simulator's conditions, so the reader watch gets no usable
    // answer although the port itself opens.
    auto manager = makeManager(2);
    ASSERT_TRUE(manager->connect());
    ASSERT_TRUE(waitForEvent("readerImpossible:"));
    EXPECT_EQ(manager->barcodeReaderStatus(), printerwatch::unreachable);
    EXPECT_TRUE(manager->disconnect());
}

TEST_F(PortavoExtManagerTest, AConnectAfterAFailedAttemptTriesAgain) {
    // Kept so that the second simulator can take the same address, which the manager's port name
    // still points to.
    auto address = sim->address();
    sim->stop();
    auto manager = makeManager(0);
    EXPECT_FALSE(manager->connect());
    // Active without a port: the attempt is remembered even though it failed.
    EXPECT_TRUE(manager->active());
    EXPECT_FALSE(manager->port());
    EXPECT_FALSE(manager->connect()) << "answered YES with no open port";
    printersim::PrinterSimConfig config;
    config.address = address;
    sim = std::make_unique<printersim::PrinterSim>(config);
    ASSERT_TRUE(sim->start());
    // The manager is already active, so this call does nothing but try the port again, and now it
    // opens.
    EXPECT_TRUE(manager->connect());
    EXPECT_TRUE(manager->port());
    EXPECT_TRUE(manager->disconnect());
    EXPECT_FALSE(manager->active());
}

TEST_F(PortavoExtManagerTest, AccessoryEventsAreFollowedOnlyForTheirOwnAccessoryWhileActive) {
    auto accessories = std::make_shared<ScriptedAccessories>();
    auto tcp =
        PortavoExtManager::initWithType(0, sim->portName(), "9100", 10000,
                                        std::make_shared<platform::MonotonicClock>(), accessories);
    ASSERT_TRUE(tcp->connect());
    // The port name has neither the "BT:" nor the "USB:" prefix.
    EXPECT_EQ(accessories->starts, 0) << "a network port never follows accessory events";
    EXPECT_TRUE(tcp->disconnect());

    auto bt = PortavoExtManager::initWithType(
        0, "BT:Till Printer", "", 10000, std::make_shared<platform::MonotonicClock>(), accessories);
    bt->setDelegate(delegate);
    EXPECT_FALSE(accessories->listening());
    // The result is left unchecked. Listening starts before the port is tried, so it does not
    // depend on the opening.
    bt->connect();
    ASSERT_TRUE(accessories->listening());
    const std::vector<std::string> printerProtocol{printerport::printerAccessoryProtocol};
    // The right protocol under another name, then the right name without the printer protocol:
    // both must be ignored, so not even a failure is reported.
    accessories->connect({"Other Printer", printerProtocol});
    accessories->connect({"Till Printer", {"com.example.scale"}});
    loop.runPending();
    EXPECT_TRUE(delegate->events.empty());

    // Name and protocol match, so the manager tries to open the port, and the failed attempt is
    // reported to the delegate.
    accessories->connect({"Till Printer", printerProtocol});
    ASSERT_TRUE(waitForEvent("accessoryFailed:"));
    EXPECT_EQ(delegate->count("accessoryFailed"), 1u);

    // The loss is reported even though no port was open.
    accessories->disconnect({"Till Printer", printerProtocol});
    ASSERT_TRUE(waitForEvent("accessoryLost:"));
    // Losing the accessory does not end the connection; only disconnect() does, and it also stops
    // the listening.
    EXPECT_TRUE(bt->active());
    EXPECT_TRUE(bt->disconnect());
    EXPECT_FALSE(accessories->listening());
    EXPECT_EQ(accessories->stops, 1);
}

TEST_F(PortavoExtManagerTest, ABluetoothPrinterThatGoesAndComesBackIsReopened) {
    auto backend = std::make_shared<platform::accessory::SimulatedAccessoryBackend>();
    // The accessory manager is shared by the whole process, so the backend is in place before the
    // printer is created and the port opened.
    platform::accessory::AccessoryManager::shared().setBackends({backend});
    printersim::AccessoryPrinter bluetooth(
        backend,
        {"printer1", "onyx", "SM-L200", "0012F3AABBCC", {printerport::printerAccessoryProtocol}});
    ASSERT_TRUE(bluetooth.started());
    // Leaves the accessory source at its default, so the events take the real way through the
    // platform's accessory manager and the main queue.
    auto manager = PortavoExtManager::initWithType(0, "BT:printer1", "", 10000);
    manager->setDelegate(delegate);
    ASSERT_TRUE(manager->connect());
    ASSERT_TRUE(waitForEvent("status: 00000000"));

    bluetooth.disconnect();
    // The event is queued after the port has been released, so port() can be checked as soon as it
    // arrives.
    ASSERT_TRUE(waitForEvent("accessoryLost:"));
    EXPECT_FALSE(manager->port());
    EXPECT_TRUE(manager->active());
    // The test does not call connect() again; the accessory event alone opens the port.
    bluetooth.reconnect();
    ASSERT_TRUE(waitForEvent("accessoryConnected:"));
    EXPECT_TRUE(manager->port());
    EXPECT_TRUE(manager->disconnect());
}
