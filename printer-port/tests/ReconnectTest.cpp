/*
 * Checks the decision to keep, replace or make a connection before it is used. Each case builds a
 * local socket pair, puts it into the wanted state and counts how often the close and connect
 * callbacks run. No real printer or network is involved, so the outcome depends only on the socket
 * state, the pending-reply flag and what the connect callback returns.
 */
#include "printer-port/Socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace printerport;

namespace {

// A connection whose printer end the test holds; closing that end is the printer hanging up.
struct Connection {
    Socket ours;
    int theirs = -1;
    Connection() {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        ours = Socket(fds[0]);
        theirs = fds[1];
    }
    ~Connection() {
        if (theirs >= 0) {
            ::close(theirs);
        }
    }
    void hangUp() {
        ::close(theirs);
        // Marks the end as closed, so the destructor does not close a descriptor number that may
        // already belong to another socket.
        theirs = -1;
    }
};

} // namespace

TEST(ReconnectIfPeerHungUp, FollowsOneRuleForEveryTransport) {
    struct Case {
        const char* what;
        bool hungUp;
        bool replyPending;
        bool closedBefore;
        bool expectClose;
        bool expectConnect;
    };
    const Case cases[] = {
        {"a live connection is used as it is", false, false, false, false, false},
        {"a hung-up peer is reconnected", true, false, false, true, true},
        {"an unread reply keeps the connection", true, true, false, false, false},
        {"no connection: one is made", false, false, true, false, true},
    };
    for (const Case& c : cases) {
        Connection connection;
        if (c.hungUp) {
            connection.hangUp();
        }
        // Resetting our own end stands for a port without a connection: connect must run, but
        // there is nothing to close first.
        if (c.closedBefore) {
            connection.ours.reset();
        }
        int closes = 0;
        int connects = 0;
        bool ok = reconnectIfPeerHungUp(
            connection.ours,
            [&] {
                ++closes;
                connection.ours.reset();
            },
            [&] {
                // The callback makes no socket; its return value alone decides the result.
                ++connects;
                return true;
            },
            c.replyPending);
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(closes, c.expectClose ? 1 : 0) << c.what;
        EXPECT_EQ(connects, c.expectConnect ? 1 : 0) << c.what;
    }
}

TEST(ReconnectIfPeerHungUp, FailsWhenNoConnectionCanBeMade) {
    Connection connection;
    connection.hangUp();
    EXPECT_FALSE(reconnectIfPeerHungUp(
        connection.ours, [&] { connection.ours.reset(); }, [] { return false; }));
}
