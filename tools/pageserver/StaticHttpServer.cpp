/*
 * Serves one folder's files over HTTP/1.0 from a background thread. start opens the listener and
 * launches serve, which accepts one client at a time and passes it to answer; that reads the
 * request, has requestedFile check its first line and sends a single response before the
 * connection closes. stop ends the loop through running_ and joins the thread before closing the
 * listener, so the descriptor is not closed while serve still polls it.
 */
#include "tools/pageserver/StaticHttpServer.h"

#include "tools/pageserver/RequestTarget.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace tools {

namespace fs = std::filesystem;

namespace {

// Extensions are matched by exact case, so "a.PNG" falls back to the general binary type.
std::string contentType(const fs::path& file) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},   {".png", "image/png"},
        {".json", "application/json"},         {".txt", "text/plain; charset=utf-8"},
    };
    auto it = types.find(file.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

// send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished client into
// an error instead of a SIGPIPE that would end the process.
void sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

std::string response(int status, const std::string& reason, const std::string& type,
                     const std::string& body) {
    std::ostringstream out;
    out << "HTTP/1.0 " << status << " " << reason << "\r\nContent-Type: " << type
        << "\r\nContent-Length: " << body.size()
        << "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"
        << body;
    return out.str();
}

} // namespace

StaticHttpServer::StaticHttpServer(fs::path root) : root_(std::move(root)) {}

// Destroying a std::thread that is still joinable would terminate the program.
StaticHttpServer::~StaticHttpServer() {
    stop();
}

platform::Result<int> StaticHttpServer::start(const std::string& address, int port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Started again on its port, the server must not wait out the connections it just closed.
    int reuse = 1;
    if (listener_ >= 0) {
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (listener_ < 0 || ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 16) != 0) {
        // Reads errno before stop, whose close call could overwrite it.
        platform::Error error("StaticHttpServer", errno, std::strerror(errno));
        stop();
        return error;
    }
    // For port 0 the system picks a free port, so the real number is read back.
    socklen_t length = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length);
    port_ = ntohs(addr.sin_port);
    running_ = true;
    thread_ = std::thread([this] { serve(); });
    return port_;
}

void StaticHttpServer::stop() {
    running_ = false;
    if (thread_.joinable()) {
        thread_.join();
    }
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
    }
}

void StaticHttpServer::serve() {
    while (running_) {
        pollfd p{listener_, POLLIN, 0};
        // The 100 ms limit lets the loop notice a cleared running_ even when no client comes.
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            answer(client);
            ::close(client);
        }
    }
}

void StaticHttpServer::answer(int client) {
    std::string request;
    char buffer[2048];
    // Searches everything gathered so far, so a blank line split between two reads is still found.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) {
            return;
        }
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        request.append(buffer, static_cast<size_t>(n));
    }
    auto file = requestedFile(request.substr(0, request.find("\r\n")));
    if (!file) {
        sendAll(client, response(400, "Bad Request", "text/plain", "bad request\n"));
        return;
    }
    std::ifstream in(root_ / *file, std::ios::binary);
    // On Linux a directory can be opened as a stream, so it needs its own test.
    if (!in || fs::is_directory(root_ / *file)) {
        sendAll(client, response(404, "Not Found", "text/plain", "not found\n"));
        return;
    }
    std::ostringstream body;
    body << in.rdbuf();
    sendAll(client, response(200, "OK", contentType(*file), body.str()));
}

} // namespace tools
