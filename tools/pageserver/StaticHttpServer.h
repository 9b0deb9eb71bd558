#pragma once

#include "platform/foundation/Result.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace tools {

// Serves the files of one folder over HTTP/1.0 GET on a loopback address, one request per
// connection, from a thread of its own. Paths that leave the folder are refused.
class StaticHttpServer {
public:
    explicit StaticHttpServer(std::filesystem::path root);
    ~StaticHttpServer();
    StaticHttpServer(const StaticHttpServer&) = delete;
    StaticHttpServer& operator=(const StaticHttpServer&) = delete;

    // Binds the address with a free port (or the given one) and starts serving.
    platform::Result<int> start(const std::string& address = "127.0.0.1", int port = 0);
    void stop();
    int port() const { return port_; }

private:
    void serve();
    void answer(int client);

    std::filesystem::path root_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace tools
