/*
 * Simulates a network printer on one background thread that polls TCP listeners for print data and
 * status requests, UDP sockets for discovery, and the open connections. Print data collects in the
 * connection's inbox, is offered to the interceptor, then decoded, and complete commands are
 * passed to respond. start() binds the ports and launches the thread; stop() joins it before it
 * closes anything and saves the picture. mutex_ guards the state shared with callers, and
 * changed() wakes both the waiting callers and the poll.
 */
#include "tools/printer-sim/PrinterSim.h"

#include "tools/printer-sim/CommandDecoder.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace printersim {

using printerport::Socket;

namespace {

const uint8_t probeRequest[28] = {0x53, 0x54, 0x52, 0x5F, 0x42, 0x43, 0x41, 0x53, 0x54, 0x00,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x52, 0x51, 0x31, 0x2E,
                                  0x30, 0x2E, 0x30, 0x00, 0x00, 0x1C, 0x64, 0x31};
const uint8_t wifiHeader[8] = {0x00, 0x00, 0x30, 0x00, 0x23, 0x8C, 0x00, 0x05};

Socket bindSocket(int type, const std::string& address, uint16_t port, uint16_t& bound) {
    auto parsed = printerport::parseIPv4(address);
    if (!parsed) {
        // An invalid Socket stands for failure here and below; start() checks all four sockets
        // together.
        return Socket();
    }
    Socket s(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
    int on = 1;
    setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = printerport::endpoint(*parsed, port);
    socklen_t size = sizeof a;
    // The tests run in order: listen applies to TCP alone, and getsockname then overwrites the
    // address with the real one, so port 0 yields the port that the system picked.
    if (!s.valid() || bind(s.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        (type == SOCK_STREAM && listen(s.fd(), 16) != 0) ||
        getsockname(s.fd(), reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        return Socket();
    }
    bound = ntohs(a.sin_port);
    return s;
}

void putText(platform::Bytes& reply, size_t offset, const std::string& text) {
    // Text that reaches past the end of the reply is cut, so a short configured reply length is
    // harmless here.
    for (size_t i = 0; i < text.size() && offset + i < reply.size(); ++i) {
        reply[offset + i] = uint8_t(text[i]);
    }
}

void putAddress(platform::Bytes& reply, size_t offset, const std::string& address) {
    auto parsed = printerport::parseIPv4(address);
    if (!parsed || offset + 4 > reply.size()) {
        return;
    }
    std::memcpy(reply.data() + offset, &parsed->s_addr, 4);
}

} // namespace

PrinterSim::PrinterSim(PrinterSimConfig config) : config_(std::move(config)) {}

PrinterSim::~PrinterSim() {
    stop();
}

platform::Result<void> PrinterSim::start() {
    dataListener_ = bindSocket(SOCK_STREAM, config_.address, config_.dataPort, boundData_);
    statusListener_ = bindSocket(SOCK_STREAM, config_.address, config_.statusPort, boundStatus_);
    std::string discovery = config_.discoveryBind.empty() ? config_.address : config_.discoveryBind;
    probeSocket_ = bindSocket(SOCK_DGRAM, discovery, config_.probePort, boundProbe_);
    uint16_t wifiPort = 0;
    // Uses the port number the data listener really got, so that listener has to be bound first.
    // TCP and UDP ports are separate, so the two don't collide.
    wifiSocket_ = bindSocket(SOCK_DGRAM, config_.address, boundData_, wifiPort);
    if (!dataListener_.valid() || !statusListener_.valid() || !probeSocket_.valid() ||
        !wifiSocket_.valid()) {
        return platform::Error("PrinterSim", 1,
                               "cannot bind the printer's ports on " + config_.address);
    }
    // Earlier prints stay: the picture grows below them and the bytes are appended.
    if (!config_.pngPath.empty() && access(config_.pngPath.c_str(), F_OK) == 0 &&
        !receipt_.readPng(config_.pngPath)) {
        return platform::Error("PrinterSim", 4,
                               "cannot read the earlier receipt picture " + config_.pngPath);
    }
    if (!config_.recordPath.empty()) {
        record_ = std::fopen(config_.recordPath.c_str(), "ab");
        if (!record_) {
            return platform::Error("PrinterSim", 2, "cannot write " + config_.recordPath);
        }
    }
    // Non-blocking at both ends: the drain loop in serve() stops when the pipe is empty, and
    // changed() can't hang on a full one.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        return platform::Error("PrinterSim", 3, "no wake pipe");
    }
    // Set after the last step that can fail, so stop() after a failed start does not write over an
    // earlier picture.
    drawsReceipt_ = true;
    thread_ = std::thread([this] { run(); });
    return {};
}

void PrinterSim::stop() {
    // May be called again, as the destructor does: a joined thread, closed descriptors and a
    // closed record file are skipped.
    if (thread_.joinable()) {
        {
            // The lock is released before the join, because run() needs it to see stopping_;
            // holding it would deadlock.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // The poll has no timeout, so without this wake-up the thread might not notice the stop.
        changed();
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    connections_.clear();
    dataListener_.reset();
    statusListener_.reset();
    probeSocket_.reset();
    wifiSocket_.reset();
    for (int& fd : wake_) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (record_) {
        std::fclose(record_);
        record_ = nullptr;
    }
    if (drawsReceipt_ && !config_.pngPath.empty()) {
        receipt_.writePng(config_.pngPath);
    }
    drawsReceipt_ = false;
}

// Takes no lock itself, so it can be called with mutex_ held, as adoptAccessorySession does, or
// without it.
void PrinterSim::changed() {
    changed_.notify_all();
    if (wake_[1] >= 0) {
        uint8_t byte = 1;
        (void)!::write(wake_[1], &byte, 1);
    }
}

void PrinterSim::setConditions(const PrinterConditions& conditions) {
    {
        std::lock_guard lock(mutex_);
        conditions_ = conditions;
    }
    // The thread may be polling a list built under the old conditions. Waking it rebuilds the
    // list, which is how a stall ends.
    changed();
}

PrinterConditions PrinterSim::conditions() const {
    std::lock_guard lock(mutex_);
    return conditions_;
}

void PrinterSim::setDipSwitches(uint8_t channel1, uint8_t channel2) {
    std::lock_guard lock(mutex_);
    config_.dipSwitch1 = channel1;
    config_.dipSwitch2 = channel2;
}

PrinterCounters PrinterSim::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

platform::Bytes PrinterSim::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

ReceiptImage PrinterSim::receipt() const {
    std::lock_guard lock(mutex_);
    return receipt_;
}

bool PrinterSim::writePng(const std::string& path) const {
    // receipt() returns a copy made under the lock, so the file is written while the printer
    // thread can go on.
    return receipt().writePng(path);
}

bool PrinterSim::waitUntil(const std::function<bool(const PrinterCounters&)>& done,
                           std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate runs with mutex_ held, so it must look at the counters it is given and not
    // call methods that lock. After a timeout the result is what the predicate says then.
    return changed_.wait_for(lock, timeout, [&] { return done(counters_); });
}

PrinterSim::PollList PrinterSim::pollList() {
    // Called with mutex_ held. The serials run parallel to the descriptors, and serial 0 marks the
    // fixed sockets.
    PollList list{
        {{wake_[0], POLLIN, 0}, {probeSocket_.fd(), POLLIN, 0}, {wifiSocket_.fd(), POLLIN, 0}},
        {0, 0, 0}};
    // A stalled printer stops accepting and reading, so its senders fill the system's buffers and
    // then block. Discovery is still answered, and the wake pipe stays in the list so that the
    // stall can be lifted.
    if (conditions_.stall) {
        return list;
    }
    list.fds.push_back({dataListener_.fd(), POLLIN, 0});
    list.fds.push_back({statusListener_.fd(), POLLIN, 0});
    list.serials.resize(list.fds.size(), 0);
    for (const auto& c : connections_) {
        list.fds.push_back({c->socket.fd(), POLLIN, 0});
        list.serials.push_back(c->serial);
    }
    return list;
}

void PrinterSim::run() {
    for (;;) {
        PollList list;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            list = pollList();
        }
        // Polls without the lock so that callers can read and change state meanwhile. After an
        // error such as an interrupted call the results mean nothing, so the loop starts over.
        if (poll(list.fds.data(), list.fds.size(), -1) < 0) {
            continue;
        }
        std::lock_guard lock(mutex_);
        serve(list);
        // Wakes waitUntil() after each pass so that it tests the new counters.
        changed_.notify_all();
    }
}

void PrinterSim::serve(const PollList& list) {
    for (size_t i = 0; i < list.fds.size(); ++i) {
        const pollfd& p = list.fds[i];
        if (p.revents == 0) {
            continue;
        }
        if (list.serials[i] != 0) {
            // Looked up by serial, not by descriptor: the connection may have been dropped during
            // the unlocked poll and its descriptor number reused for another one.
            auto it = std::find_if(connections_.begin(), connections_.end(),
                                   [&](const auto& c) { return c->serial == list.serials[i]; });
            if (it != connections_.end()) {
                (*it)->status ? receiveStatusRequest(**it) : receiveData(**it);
            }
        } else if (p.fd == wake_[0]) {
            uint8_t drain[64];
            // Empties the pipe; leftover bytes would make each following poll return at once.
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
        } else if (p.fd == probeSocket_.fd()) {
            answerProbe(p.fd);
        } else if (p.fd == wifiSocket_.fd()) {
            answerWifi(p.fd);
        } else {
            accept(p.fd, p.fd == statusListener_.fd());
        }
    }
    // Closed connections are removed after the loop, because the handlers work on references into
    // this list.
    std::erase_if(connections_, [](const auto& c) { return c->closed; });
}

std::unique_ptr<PrinterSim::Connection> PrinterSim::newConnection(int fd) {
    auto c = std::make_unique<Connection>();
    c->socket = Socket(fd);
    c->serial = ++lastSerial_;
    return c;
}

void PrinterSim::accept(int listener, bool status) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    auto c = newConnection(fd);
    c->status = status;
    if (!status) {
        ++counters_.dataConnections;
        // A client that reserved its source port through answerWifi() is recognised by that port.
        // Erasing the entry uses the reservation up.
        c->wifi = wifiPorts_.erase(ntohs(peer.sin_port)) != 0;
        // An Onyx printer sends its status as soon as a client connects. A Wi-Fi client has
        // already received it in the reservation reply.
        if (config_.emulation == Emulation::Onyx && !c->wifi) {
            sendRaw(*c, onyxStatus(false));
        }
    }
    connections_.push_back(std::move(c));
}

void PrinterSim::closeConnection(Connection& c) {
    // Just marks the connection; removing it from the list is left to the caller, which may still
    // hold a reference.
    c.closed = true;
    c.socket.reset();
    if (!c.status) {
        ++counters_.dataConnectionsClosed;
    }
    if (!c.status && !config_.pngPath.empty()) {
        // Saved whenever a data connection ends, so the picture file is up to date while the
        // printer keeps running.
        receipt_.writePng(config_.pngPath);
    }
}

void PrinterSim::receiveData(Connection& c) {
    uint8_t chunk[4096];
    ssize_t n = ::recv(c.socket.fd(), chunk, sizeof chunk, MSG_DONTWAIT);
    // Zero means that the peer closed the connection and a negative count is an error; both end
    // it.
    if (n <= 0) {
        closeConnection(c);
        return;
    }
    received_.insert(received_.end(), chunk, chunk + n);
    counters_.dataBytes += size_t(n);
    // The chunk that reaches the limit is still recorded and, unless a drop is due, decoded; the
    // stall starts with the next poll list. With a limit of 1000, a first chunk of 4096 bytes is
    // taken whole.
    if (conditions_.stallAfterBytes != 0 && counters_.dataBytes >= conditions_.stallAfterBytes) {
        conditions_.stall = true;
    }
    if (record_) {
        std::fwrite(chunk, 1, size_t(n), record_);
        // Flushed after each chunk so that the recording can be read while the printer runs.
        std::fflush(record_);
    }
    if (conditions_.dropOnNextData) {
        // Works once: the flag is cleared before the connection closes. The chunk counts as
        // received but is not decoded.
        conditions_.dropOnNextData = false;
        ++counters_.drops;
        closeConnection(c);
        return;
    }
    c.inbox.insert(c.inbox.end(), chunk, chunk + n);
    handle(c);
}

void PrinterSim::adoptAccessorySession(int fd) {
    std::lock_guard lock(mutex_);
    // The descriptor belongs to the simulator from here on. This path bypasses accept(), so no
    // status is sent at the start.
    auto c = newConnection(fd);
    c->accessory = true;
    ++counters_.dataConnections;
    connections_.push_back(std::move(c));
    // The running poll does not know the new socket yet; the wake-up makes the next list include
    // it.
    changed();
}

void PrinterSim::dropAccessorySessions() {
    std::lock_guard lock(mutex_);
    for (auto& c : connections_) {
        if (c->accessory && !c->closed) {
            ++counters_.drops;
            closeConnection(*c);
        }
    }
    // Removed here and not in serve(), since the thread may be waiting in poll. If that poll
    // reports the old descriptor, the lookup by serial finds nothing.
    std::erase_if(connections_, [](const auto& c) { return c->closed; });
    changed();
}

void PrinterSim::setInterceptor(Interceptor interceptor) {
    std::lock_guard lock(mutex_);
    // The interceptor is called with mutex_ held, so it must not call the printer's locking
    // methods.
    interceptor_ = std::move(interceptor);
}

// True while the interceptor took bytes; false when the printer's own decoding goes on.
bool PrinterSim::intercept(Connection& c, size_t& used) {
    // The size check guarantees the interceptor at least one byte, which BluetoothSettingsModule
    // relies on when it reads the first.
    if (!interceptor_ || c.closed || used >= c.inbox.size()) {
        return false;
    }
    size_t taken = 0;
    platform::Bytes reply;
    Intercept result = interceptor_(c.inbox.data() + used, c.inbox.size() - used, taken, reply);
    // Sent before the result is acted on, so the answer goes out ahead of a hangup.
    if (!reply.empty()) {
        sendRaw(c, reply);
    }
    if (result == Intercept::NotMine || result == Intercept::Incomplete) {
        // Incomplete returns true without moving used, which handle() reads as a sign to wait for
        // more bytes.
        return result == Intercept::Incomplete;
    }
    used += taken;
    if (result == Intercept::Hangup) {
        ++counters_.drops;
        closeConnection(c);
    }
    return true;
}

void PrinterSim::handle(Connection& c) {
    bool portable = config_.emulation == Emulation::Portable;
    size_t used = 0;
    Command command;
    for (;;) {
        size_t before = used;
        if (intercept(c, used)) {
            // No progress means that the interceptor needs more data; carrying on would offer it
            // the same bytes endlessly.
            if (used == before) {
                break;
            }
            continue;
        }
        if (c.closed || decodeCommand(c.inbox.data() + used, c.inbox.size() - used, portable,
                                      command, c.rasterGraphics) != Decode::Complete) {
            break;
        }
        used += command.length;
        if (command.kind == Command::RasterGraphicsStart ||
            command.kind == Command::CheckedBlockMark) {
            // The decoder keeps no state, so the mode lives in the connection. It is set before
            // the next decode, and rows that arrive in a later chunk are still recognised.
            c.rasterGraphics = command.kind == Command::RasterGraphicsStart;
        }
        respond(c, command);
    }
    // Drops all finished commands in one go; a partial one stays at the front for the next chunk.
    c.inbox.erase(c.inbox.begin(), c.inbox.begin() + long(used));
}

void PrinterSim::receiveStatusRequest(Connection& c) {
    uint8_t chunk[256];
    ssize_t n = ::recv(c.socket.fd(), chunk, sizeof chunk, MSG_DONTWAIT);
    if (n <= 0) {
        closeConnection(c);
        return;
    }
    c.inbox.insert(c.inbox.end(), chunk, chunk + n);
    // The first byte picks the protocol: "3" is answered at once, while "2" waits until 51 bytes
    // have collected.
    bool escPos = c.inbox[0] == '3';
    bool onyx = c.inbox[0] == '2' && c.inbox.size() >= 51;
    if (!escPos && !onyx) {
        return;
    }
    ++counters_.statusPortRequests;
    platform::Bytes reply = escPos ? escPosStatus() : onyxStatus(true);
    if (onyx && conditions_.onyxStatusPortReply) {
        reply = *conditions_.onyxStatusPortReply;
    }
    c.inbox.clear();
    // Cuts the reply, including a scripted one, and does not lengthen it: a limit above the
    // reply's size changes nothing.
    if (conditions_.statusReplyLength != 0) {
        reply.resize(std::min(reply.size(), conditions_.statusReplyLength));
    }
    sendRaw(c, reply);
}

void PrinterSim::answerProbe(int fd) {
    uint8_t request[1024];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    ssize_t n = recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (n != 28 || std::memcmp(request, probeRequest, 28) != 0) {
        return;
    }
    // Counted before the silence check, so a test can see that an unanswered probe arrived.
    ++counters_.probes;
    if (conditions_.noReply) {
        return;
    }
    // Fields sit at fixed offsets and those beyond the configured length are left out: 100 bytes
    // hold the address, which ends at 92, but not the printer model at 204.
    platform::Bytes reply(config_.probeReplyLength, 0);
    putText(reply, 36, config_.interfaceModel);
    for (size_t i = 0; i < 6 && 78 + i < reply.size(); ++i) {
        reply[78 + i] = config_.mac[i];
    }
    putAddress(reply, 88,
               config_.advertiseAddress.empty() ? config_.address : config_.advertiseAddress);
    putText(reply, 204, config_.printerModel);
    for (int copy = conditions_.duplicateReplies ? 2 : 1; copy > 0; --copy) {
        sendto(fd, reply.data(), reply.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&from),
               size);
    }
}

void PrinterSim::answerWifi(int fd) {
    uint8_t request[512];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    ssize_t n = recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &size);
    // The shortest accepted request has 13 bytes, which covers the type at 8 and the port at 9 and
    // 10 read below.
    if (n < 13 || std::memcmp(request, wifiHeader, 8) != 0) {
        return;
    }
    counters_.lastWifiRequest.assign(request, request + n);
    if (conditions_.noReply) {
        return;
    }
    platform::Bytes reply(wifiHeader, wifiHeader + 8);
    // The six bytes after the header hold an address and a port. They stay zero unless the request
    // is a reservation.
    reply.resize(14, 0);
    if (request[8] == 0x31) {
        // The port is sent high byte first: C3 50 is 50000. accept() looks for it as the source
        // port of a later data connection.
        uint16_t port = uint16_t(request[9] << 8 | request[10]);
        wifiPorts_[port] = true;
        ++counters_.wifiReservations;
        // By default the sender gets its own address back; a configured address replaces it.
        putAddress(reply, 8,
                   config_.wifiReplyAddress.empty() ? printerport::addressText(from.sin_addr)
                                                    : config_.wifiReplyAddress);
        reply[12] = request[9];
        reply[13] = request[10];
    }
    platform::Bytes status = onyxStatus(true);
    // The limit shortens the status part alone; the 14 bytes before it are sent in full.
    if (conditions_.statusReplyLength != 0) {
        status.resize(std::min(status.size(), conditions_.statusReplyLength));
    }
    reply.insert(reply.end(), status.begin(), status.end());
    sendto(fd, reply.data(), reply.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&from), size);
}

} // namespace printersim
