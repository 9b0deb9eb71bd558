#pragma once

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace printerport::test {

inline bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A client and a printer network namespace joined by a veth pair whose client end is called
// `clientLink` inside its namespace (any name: the search takes every broadcast interface).
// Names are unique per process and instance, so test binaries running side by side, in this
// worktree or another, never share a namespace.
class NetworkNamespaces {
public:
    explicit NetworkNamespaces(const std::string& clientLink = "eth1") {
        static std::atomic<int> made{0};
        char id[24];
        std::snprintf(id, sizeof id, "%x-%x", unsigned(getpid()), unsigned(made++));
        client_ = std::string("till-c-") + id;
        printer_ = std::string("till-p-") + id;
        std::string linkId = id;
        linkId.erase(std::remove(linkId.begin(), linkId.end(), '-'), linkId.end());
        std::string clientEnd = "tc" + linkId;
        std::string printerLink = "tp" + linkId;
        ready_ = run("ip netns add " + client_) && run("ip netns add " + printer_) &&
                 run("ip link add " + clientEnd + " netns " + client_ + " type veth peer name " +
                     printerLink + " netns " + printer_) &&
                 ip(client_, "link set dev " + clientEnd + " name " + clientLink) &&
                 ip(client_, "addr add 10.77.0.1/24 dev " + clientLink) &&
                 ip(printer_, "addr add 10.77.0.2/24 dev " + printerLink) &&
                 ip(printer_, "addr add 10.77.0.3/24 dev " + printerLink) &&
                 ip(client_, "link set " + clientLink + " up") &&
                 ip(printer_, "link set " + printerLink + " up") && ip(client_, "link set lo up") &&
                 ip(printer_, "link set lo up");
    }
    ~NetworkNamespaces() {
        run("ip netns del " + client_);
        run("ip netns del " + printer_);
    }
    bool ready() const { return ready_; }
    // Runs "ip <arguments>" in the namespace called `name`.
    static bool ip(const std::string& name, const std::string& arguments) {
        return run("ip -n " + name + " " + arguments);
    }

    // Runs `task` on a thread that lives in the namespace; sockets it makes stay there.
    template <typename Task> static void inside(const std::string& name, Task task) {
        std::thread([&] {
            int fd = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(setns(fd, CLONE_NEWNET), 0);
            close(fd);
            task();
        }).join();
    }
    const std::string& client() const { return client_; }
    const std::string& printer() const { return printer_; }

private:
    std::string client_;
    std::string printer_;
    bool ready_ = false;
};

} // namespace printerport::test
