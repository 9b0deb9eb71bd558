/*
 * Exercises sessions, hang-ups and connection events with simulated accessories in place of
 * hardware. The fixture installs a fresh backend in the shared AccessoryManager for each test and
 * removes it afterwards. Tests attach an accessory, open a session on the host side, and speak for
 * the device through the descriptors that DeviceEnds collects. Those descriptors arrive while
 * openSession runs, so they can be used as soon as it returns.
 */
#include "platform/accessory/AccessoryManager.h"
#include "platform/accessory/Session.h"
#include "platform/accessory/SimulatedAccessoryBackend.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/dispatch/SerialQueue.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::accessory;

namespace {

AccessoryInfo printerInfo(const std::string& name) {
    return {name, "onyx", "SM-L200", "0012F3AABBCC", {"app.till.printer"}};
}

// Keeps the device ends of the sessions, so a test can talk from the device side.
struct DeviceEnds {
    std::vector<int> fds;
    // Closes whatever is still listed; a test that closes a descriptor itself must take it off the
    // list first, or it would be closed twice.
    ~DeviceEnds() {
        for (int fd : fds) {
            ::close(fd);
        }
    }
    SessionHandler handler() {
        // The lambda holds a pointer to this object, so the object must outlive every session
        // opening that uses the handler.
        return [this](int fd) {
            fds.push_back(fd);
        };
    }
};

class SimulatedAccessories : public ::testing::Test {
protected:
    std::shared_ptr<SimulatedAccessoryBackend> backend =
        std::make_shared<SimulatedAccessoryBackend>();
    DeviceEnds device;
    void SetUp() override { AccessoryManager::shared().setBackends({backend}); }
    // The manager is shared between tests, so leaving the backend installed would let one test's
    // accessories show up in the next.
    void TearDown() override { AccessoryManager::shared().setBackends({}); }
};

} // namespace

TEST_F(SimulatedAccessories, SessionCarriesBytesBothWays) {
    auto accessory = backend->attach(printerInfo("printer1"), device.handler());
    auto listed = AccessoryManager::shared().connectedAccessories();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->name(), "printer1");
    auto session = listed[0]->openSession("app.till.printer");
    ASSERT_TRUE(session);
    ASSERT_EQ(device.fds.size(), 1u);

    const uint8_t request[] = {0x1B, 0x06, 0x01};
    EXPECT_EQ(session->outputStream().write(request, 3), 3);
    uint8_t got[8] = {};
    ASSERT_EQ(::read(device.fds[0], got, sizeof got), 3);
    EXPECT_EQ(got[2], 0x01);

    uint8_t buffer[8];
    // An open link with no data gives 0, which sets it apart from the -1 of a hang-up.
    EXPECT_EQ(session->inputStream().read(buffer, sizeof buffer), 0) << "nothing sent yet";
    ASSERT_EQ(::write(device.fds[0], "\x23\x86", 2), 2);
    ASSERT_TRUE(session->inputStream().waitForBytes(seconds(5)));
    EXPECT_EQ(session->inputStream().read(buffer, sizeof buffer), 2);
    EXPECT_EQ(buffer[0], 0x23);
}

TEST_F(SimulatedAccessories, OneSessionPerProtocolAndTheProtocolIsFreedOnClose) {
    auto accessory = backend->attach(printerInfo("printer1"), device.handler());
    EXPECT_FALSE(accessory->openSession("other.protocol"));
    auto first = accessory->openSession("app.till.printer");
    ASSERT_TRUE(first);
    // The first session still holds the protocol, so a second one is refused.
    EXPECT_FALSE(accessory->openSession("app.till.printer"));
    // Destroying the session closes its descriptor and releases the protocol, which the next line
    // relies on.
    first.reset();
    EXPECT_TRUE(accessory->openSession("app.till.printer"));
}

TEST_F(SimulatedAccessories, ADeviceThatHangsUpCountsAsDisconnected) {
    auto accessory = backend->attach(printerInfo("printer1"), device.handler());
    auto session = accessory->openSession("app.till.printer");
    ASSERT_TRUE(session);
    ::close(device.fds[0]);
    // The descriptor is already closed, and its number may be reused; clearing the list keeps the
    // destructor from closing it again.
    device.fds.clear();
    uint8_t buffer[4];
    // The closed peer makes the descriptor readable with no bytes, so read returns -1 and marks
    // the accessory disconnected.
    EXPECT_EQ(session->inputStream().read(buffer, sizeof buffer), -1);
    EXPECT_FALSE(accessory->isConnected());
    EXPECT_FALSE(accessory->openSession("app.till.printer")) << "a gone accessory opens nothing";
}

TEST_F(SimulatedAccessories, ConnectAndDisconnectReachTheObserverOnItsQueue) {
    SerialQueue queue("observer");
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> events;
    std::atomic<bool> onQueue{true};
    Semaphore seen;
    uint64_t id = AccessoryManager::shared().addObserver(
        queue, [&](const std::shared_ptr<Accessory>& a, bool connected) {
            // The flag latches: one call off the queue turns it false for good, whatever later
            // calls do.
            onQueue = onQueue && queue.isCurrent();
            std::lock_guard lock(mutex);
            events.emplace_back(a->name(), connected);
            seen.signal();
        });
    auto accessory = backend->attach(printerInfo("printer1"), device.handler());
    backend->detach(accessory);
    // One wait for each expected event, attach and detach. The events are compared only after both
    // have signalled.
    ASSERT_TRUE(seen.wait(seconds(5)));
    ASSERT_TRUE(seen.wait(seconds(5)));
    // The observer refers to this function's locals, so it is removed before they go out of scope.
    AccessoryManager::shared().removeObserver(id);
    std::lock_guard lock(mutex);
    EXPECT_EQ(events,
              (std::vector<std::pair<std::string, bool>>{{"printer1", true}, {"printer1", false}}));
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(accessory->isConnected());
    EXPECT_TRUE(AccessoryManager::shared().connectedAccessories().empty());
}

TEST(AccessoryDescription, CarriesTheSerialNumberWhereMacAddressesAreLookedFor) {
    // No session is opened here; the handler closes its descriptor just to honour its ownership.
    SimulatedAccessory accessory(printerInfo("printer1"), [](int fd) { ::close(fd); });
    EXPECT_NE(accessory.description().find("serialNumber: 0012F3AABBCC\n"), std::string::npos);
}
