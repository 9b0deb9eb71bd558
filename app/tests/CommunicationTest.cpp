/*
 * Checks how Communication behaves with a port that makes no progress, with a Bluetooth port that
 * needs time to settle, and with no port at all. The tests replace its static limits through
 * setLimits, either with short times or with a hook that records pauses in place of sleeping.
 * Results come back through the completion callback, whose title and message the tests compare.
 */
#include "app/Communication.h"
#include "platform/foundation/Device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// A port whose printer takes nothing: every write returns 0 without an error.
class FullPort final : public printerport::SMPort {
public:
    // The constructor is private, so std::make_shared could not reach it; the new runs inside the
    // class.
    static std::shared_ptr<FullPort> make() { return std::shared_ptr<FullPort>(new FullPort()); }
    uint32_t writePort(const platform::Bytes&, uint32_t, uint32_t) override {
        ++writes;
        return 0;
    }
    void getParsedStatus(printerport::StatusRecord) override {}
    std::atomic<int> writes{0};

private:
    FullPort() = default;
};

class CommunicationTest : public ::testing::Test {
protected:
    // The limits outlive a test, and one test installs a hook that captures a local vector by
    // reference. Putting the defaults back keeps later tests from calling into a dead stack frame.
    void TearDown() override { Communication::setLimits({}); }
};

TEST_F(CommunicationTest, AWriteWithoutProgressWaitsBeforeTryingAgain) {
    Communication::Limits limits;
    limits.writeTimeLimit = std::chrono::milliseconds(300);
    limits.writeRetryPause = std::chrono::milliseconds(10);
    Communication::setLimits(limits);
    auto port = FullPort::make();
    std::string title;
    std::string message;
    bool flag = Communication::sendCommandsUnchecked(
        platform::Bytes(100, 0x41), port, [&](bool, const std::string& t, const std::string& m) {
            title = t;
            message = m;
        });
    EXPECT_FALSE(flag);
    EXPECT_EQ(title, "Printer Error");
    EXPECT_EQ(message, "Write port timed out");
    // 300 ms of 10 ms pauses: some thirty tries, where a busy loop makes millions.
    EXPECT_GE(port->writes, 2);
    // The upper bound leaves slack above 300 / 10 = 30, and the lower bound asks only for one
    // retry, which a slow machine still manages.
    EXPECT_LE(port->writes, 40);
}

TEST_F(CommunicationTest, BluetoothPortsSettleAFifthOfASecondFromSystemVersion11On) {
    std::vector<platform::Duration> pauses;
    Communication::Limits limits;
    limits.pause = [&](platform::Duration d) {
        pauses.push_back(d);
    };
    Communication::setLimits(limits);
    auto& device = platform::Device::current();
    // The device object is shared, so its version is kept here and put back after the loop.
    std::string saved = device.systemVersion();
    const std::vector<platform::Duration> settle{std::chrono::milliseconds(200)};
    // The "BT:" prefix counts in upper, lower or mixed case, while "BLE:" does not match it.
    // Version 10.3 gets no pause even with a matching port name.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"11.0", "BT:00:11:62:0A:BC:DE", true},
        {"11.0", "bt:Printer", true},
        {"14.2", "Bt:", true},
        {"11.0", "TCP:192.168.0.20", false},
        {"11.0", "BLE:Printer", false},
        {"11.0", "USB:Printer", false},
        {"11.0", "", false},
        {"10.3", "BT:00:11:62:0A:BC:DE", false},
    };
    for (auto [version, portName, settles] : cases) {
        device.setSystemVersion(version);
        pauses.clear();
        Communication::settleBluetoothPort(portName);
        EXPECT_EQ(pauses, settles ? settle : std::vector<platform::Duration>{})
            << version << " " << portName;
    }
    device.setSystemVersion(saved);
}

TEST_F(CommunicationTest, NoPortIsAPortThatDidNotOpen) {
    std::string title = "unset";
    EXPECT_FALSE(Communication::sendCommandsUnchecked(
        {}, nullptr, [&](bool, const std::string& t, const std::string&) { title = t; }));
    EXPECT_EQ(title, "Fail to Open Port");
}

} // namespace
