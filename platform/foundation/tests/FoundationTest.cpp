/*
 * Checks Base64 in both directions, with its refusal of bad text, and the notification centre's
 * delivery by name and removal of observers.
 */
#include "platform/foundation/Base64.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Base64, RoundTripsAndRefusesBadText) {
    // 16 bytes are five groups of three and one byte over, hence the "==".
    EXPECT_EQ(base64Encode(bytesOf("any carnal pleas")), "YW55IGNhcm5hbCBwbGVhcw==");
    EXPECT_EQ(base64Decode("YW55IGNhcm5hbCBwbGVhcw==").value(), bytesOf("any carnal pleas"));
    EXPECT_EQ(base64Decode("").value(), Bytes{});
    EXPECT_FALSE(base64Decode("not*base64").has_value());
    // Five characters leave one after a group of four, and its 6 bits cannot make a byte.
    EXPECT_FALSE(base64Decode("YW55I").has_value());
}

TEST(NotificationCenter, DeliversByNameUntilRemoved) {
    NotificationCenter center;
    int on = 0, off = 0;
    auto id = center.addObserver("On", [&](const Notification&) { ++on; });
    center.addObserver("Off", [&](const Notification&) { ++off; });
    center.post("On");
    center.post("Off");
    center.removeObserver(id);
    center.post("On");
    EXPECT_EQ(on, 1);
    EXPECT_EQ(off, 1);
}

TEST(NotificationCenter, ObserverMayRemoveItselfWhileRunning) {
    NotificationCenter center;
    int calls = 0;
    // Declared before the lambda, which captures it by reference and reads it only when called,
    // after addObserver has assigned it.
    NotificationCenter::ObserverId id = 0;
    id = center.addObserver("X", [&](const Notification&) {
        ++calls;
        center.removeObserver(id);
    });
    center.post("X");
    center.post("X");
    EXPECT_EQ(calls, 1);
}
