/*
 * Gives the Bluetooth tests a transport on a simulated radio, together with recorders for what it
 * reports. A test places readers on the radio with addReader, acts on the manager through scanFor,
 * connect or connectTo, and then reads the recorders. Nothing proceeds by itself on the main
 * queue: settle runs the work that is due and advance moves the virtual clock from timer to timer.
 * Connect callbacks and notifications are checked to arrive on the main queue, while the
 * RecordingLink takes a lock and so doesn't depend on the calling thread.
 */
#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPhysicalLayerDelegate.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "tools/dez-reader-sim/DezBleReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace dezsim::test {

// Stands in for the link layer: records what the transport reports.
class RecordingLink final : public payment::KLVPhysicalLayerDelegate {
public:
    void didReceiveData(const platform::Bytes& data) override {
        std::lock_guard lock(mutex_);
        data_.push_back(data);
    }
    void didReceiveError(const platform::Error& error) override {
        std::lock_guard lock(mutex_);
        // Keeps the code alone; a test that needs the domain has to get the error from a callback
        // or a notification.
        errors_.push_back(error.code);
    }
    void didFinishSending() override {}
    void managerDidWakeReader(payment::KLVPhysicalLayerManager&, bool successfully) override {
        std::lock_guard lock(mutex_);
        wakes_.push_back(successfully);
    }
    std::shared_ptr<platform::Bundle>
    bundleContainingReaderResourcesForManager(payment::KLVPhysicalLayerManager&) override {
        return nullptr;
    }
    // Returns a copy made under the lock, as do the two getters below, so a test can compare it
    // while the transport goes on reporting.
    std::vector<platform::Bytes> data() const {
        std::lock_guard lock(mutex_);
        return data_;
    }
    std::vector<long> errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    std::vector<bool> wakes() const {
        std::lock_guard lock(mutex_);
        return wakes_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<platform::Bytes> data_;
    std::vector<long> errors_;
    std::vector<bool> wakes_;
};

// What a connect callback heard.
struct Connection {
    // Tells "not called yet" (0) from "called without an error" (1), and shows a callback that ran
    // twice.
    int calls = 0;
    payment::KLVBluetoothManager::Reader reader;
    std::optional<platform::Error> error;
};

// Notifications of the transport, counted by name.
class NotificationLog {
public:
    // Counting starts here: a log created after connecting doesn't hear of that connection, which
    // lets a test begin from zero.
    NotificationLog() {
        for (const char* name : {payment::KLVReaderBluetoothNotificationCentralDidUpdateState,
                                 payment::KLVReaderBluetoothNotificationDidConnect,
                                 payment::KLVReaderBluetoothNotificationDidDisconnect}) {
            ids_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, [this](const platform::Notification& n) {
                    EXPECT_TRUE(platform::mainQueue().isCurrent());
                    heard.push_back(n);
                }));
        }
    }
    // The observers hold a pointer to this log, so they have to be gone before it is.
    ~NotificationLog() {
        for (auto id : ids_) {
            platform::NotificationCenter::defaultCenter().removeObserver(id);
        }
    }
    int count(const std::string& name) const {
        return static_cast<int>(std::count_if(heard.begin(), heard.end(),
                                              [&](const auto& n) { return n.name == name; }));
    }
    // Has no lock, because the handlers are expected on the main queue, which the test itself runs
    // from settle().
    std::vector<platform::Notification> heard;

private:
    std::vector<platform::NotificationCenter::ObserverId> ids_;
};

// The transport on the simulated radio with the main queue on virtual time.
class BluetoothFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before create(), so that the manager's central is a new one and uses this radio.
        radio->useForNewCentrals();
        manager = payment::KLVBluetoothManager::create();
        manager->setDelegate(link);
    }
    void TearDown() override {
        manager->stop();
        // Lets the work left by stop() run while the readers, the link and the radio still exist.
        settle();
    }

    DezBleReader& addReader(DezBleConfig config) {
        // Held by pointer, so the reference returned stays good when the vector grows with later
        // readers.
        readers.push_back(std::make_unique<DezBleReader>(*radio, std::move(config)));
        return *readers.back();
    }

    // Runs the transport's queue, then the main queue, until neither has work left. Chunks of a
    // frame are written one per turn of the queue, so it takes many turns to be sure.
    void settle() {
        // Ends after 64 passes in a row in which the main queue had nothing to run; one item run
        // sets the count back to 0. The clock stands still here, so timers that lie ahead don't
        // fire.
        for (int idle = 0; idle < 64;) {
            manager->queue().sync([] {});
            for (auto* queue : extraQueues) {
                queue->sync([] {});
            }
            idle = platform::mainQueue().runOne() ? 0 : idle + 1;
        }
    }

    // Moves virtual time, letting everything react at each timer on the way.
    void advance(double seconds) {
        auto clock = loop.virtualClock();
        auto end = clock->now() + platform::seconds(seconds);
        // Work already waiting may set timers, so it runs before the first deadline is looked up.
        settle();
        // The deadline is read again after each step, which catches timers set on the way. With
        // advance(2), a timer at 0.5 s that sets another for 1 s later stops the clock at 0.5, at
        // 1.5 and finally at 2.
        for (auto next = platform::mainQueue().nextDeadline(); next && *next <= end;
             next = platform::mainQueue().nextDeadline()) {
            // A deadline may already lie in the past; the maximum keeps the clock from going
            // backwards.
            clock->set(std::max(*next, clock->now()));
            settle();
        }
        clock->set(end);
        settle();
    }

    // Gives null when the reader didn't turn up under the mask. The list is fetched before the
    // scan is stopped, and the scan is over on return, so a test can start its own.
    payment::KLVBluetoothManager::Reader scanFor(DezBleReader& reader, unsigned mask = 2 | 4 | 8) {
        manager->startScanningForReadersWithMask(mask, [](auto, auto) {});
        settle();
        auto found = manager->discoveredReaders();
        manager->stopScanningForReaders();
        settle();
        for (auto& r : found) {
            if (r->peripheralIdentifier() == reader.config().identifier) {
                return r;
            }
        }
        return nullptr;
    }

    std::shared_ptr<Connection> connect(const payment::KLVBluetoothManager::Reader& reader) {
        // Shared with the callback, which may run long after this returns, for instance in a later
        // advance() that reaches a time-out.
        auto connection = std::make_shared<Connection>();
        manager->connectToReader(reader, [connection](auto r, auto e) {
            EXPECT_TRUE(platform::mainQueue().isCurrent());
            ++connection->calls;
            connection->reader = r;
            connection->error = e;
        });
        settle();
        return connection;
    }

    // Scans for the reader and connects to it; true once the connection is valid.
    bool connectTo(DezBleReader& reader) {
        auto found = scanFor(reader);
        if (!found) {
            return false;
        }
        auto connection = connect(found);
        if (connection->calls == 0) {
            advance(2); // an Air reader discovers its data characteristics after power on
        }
        // Asks for exactly one call, so a callback that came twice fails the test as well.
        return connection->calls == 1 && !connection->error && manager->hasValidReaderConnection();
    }

    platform::HeadlessLoop loop;
    std::shared_ptr<platform::bluetooth::SimulatedRadio> radio =
        platform::bluetooth::SimulatedRadio::create();
    std::vector<std::unique_ptr<DezBleReader>> readers;
    std::shared_ptr<RecordingLink> link = std::make_shared<RecordingLink>();
    std::shared_ptr<payment::KLVBluetoothManager> manager;
    // Not owned. A derived fixture adds queues that settle() has to drain too, and they must live
    // until the settle() in TearDown is done.
    std::vector<platform::Queue*> extraQueues;
};

} // namespace dezsim::test
