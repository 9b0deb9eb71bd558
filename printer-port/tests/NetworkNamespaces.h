#pragma once

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace printerport::test {

inline bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A client and a printer network namespace joined by a veth pair whose client end is named
// "en...", so that the search finds its broadcast address there.
class NetworkNamespaces {
public:
    NetworkNamespaces() {
        std::string id = std::to_string(getpid());
        client_ = "till-c" + id;
        printer_ = "till-p" + id;
        std::string clientLink = "enc" + id;
        std::string printerLink = "enp" + id;
        ready_ = run("ip netns add " + client_) && run("ip netns add " + printer_) &&
                 run("ip link add " + clientLink + " netns " + client_ + " type veth peer name " +
                     printerLink + " netns " + printer_) &&
                 run("ip -n " + client_ + " addr add 10.77.0.1/24 dev " + clientLink) &&
                 run("ip -n " + printer_ + " addr add 10.77.0.2/24 dev " + printerLink) &&
                 run("ip -n " + printer_ + " addr add 10.77.0.3/24 dev " + printerLink) &&
                 run("ip -n " + client_ + " link set " + clientLink + " up") &&
                 run("ip -n " + printer_ + " link set " + printerLink + " up") &&
                 run("ip -n " + client_ + " link set lo up") &&
                 run("ip -n " + printer_ + " link set lo up");
    }
    ~NetworkNamespaces() {
        run("ip netns del " + client_);
        run("ip netns del " + printer_);
    }
    bool ready() const { return ready_; }

    // Runs `task` on a thread that lives in the namespace; sockets it makes stay there.
    template <typename Task> void inside(const std::string& name, Task task) {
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
