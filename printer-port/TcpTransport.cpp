/*
 * Keeps the TCP connection to the printer and turns its byte stream into data and status. Received
 * bytes collect in inbox_, readFrame finds a complete frame at its front, and consumeFrame moves
 * the frame's data to pending_ and its status to the given record. read() serves callers from
 * pending_. A failed send or receive closes the connection, and the next ensureConnected makes a
 * new one, so public operations call that first.
 */
#include "printer-port/TcpTransport.h"

#include "printer-port/PrinterCommands.h"
#include "printer-port/StatusDecoding.h"
#include "printer-port/Stopwatch.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace printerport {

std::optional<uint16_t> dataPortFromSettings(const std::string& settings) {
    size_t at = settings.find("910");
    // The digits need a fourth character: settings ending in "910" name no port, while "9103n"
    // gives 9103. Only the first match is looked at.
    if (at == std::string::npos || at + 4 > settings.size()) {
        return std::nullopt;
    }
    std::string digits = settings.substr(at, 4);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int port = std::stoi(digits);
    if (port < 9100 || port > 9109) {
        return std::nullopt;
    }
    return uint16_t(port);
}

std::string textInDatagram(const uint8_t* bytes, size_t length, size_t offset) {
    if (offset >= length) {
        return "";
    }
    // The search stops at the end of the datagram, so text without a closing NUL is still bounded.
    const uint8_t* end = std::find(bytes + offset, bytes + length, 0);
    return std::string(bytes + offset, end);
}

std::unique_ptr<TcpTransport> TcpTransport::open(const std::string& portName,
                                                 const std::string& settings,
                                                 uint32_t ioTimeoutMillis, uint32_t emulation) {
    // The first four characters of the name are a prefix and are skipped. The minimum keeps substr
    // from throwing on a shorter name.
    auto address = parseIPv4(portName.substr(std::min<size_t>(4, portName.size())));
    if (!address) {
        return nullptr;
    }
    std::unique_ptr<TcpTransport> t(new TcpTransport());
    // The two letters work in opposite directions: 'n' turns Nagle's algorithm on, 'a' turns
    // keep-alive off. Either may stand anywhere in the settings.
    t->nagle_ = settings.find('n') != std::string::npos;
    t->keepAlive_ = settings.find('a') == std::string::npos;
    auto port = dataPortFromSettings(settings);
    t->portFromSettings_ = port.has_value();
    t->address_ = endpoint(*address, port.value_or(commands::dataPort));
    t->ioTimeout_ = t->endTimeout_ = ioTimeoutMillis;
    t->emulation_ = emulation;
    if (!t->getSocket()) {
        return nullptr;
    }
    return t;
}

TcpTransport::~TcpTransport() {
    gracefulClose(socket_, 200);
}

bool TcpTransport::connectPrintPort() {
    socket_ = connectTcp(address_, ioTimeout_);
    if (!socket_.valid()) {
        return false;
    }
    // When the options cannot be set, the socket is still open; getSocket closes it before trying
    // again.
    return setPrinterConnectionOptions(socket_.fd(), nagle_, keepAlive_, ioTimeout_);
}

bool TcpTransport::getSocket() {
    Stopwatch watch;
    // Leftover bytes of an earlier connection would otherwise be parsed as the start of the new
    // one's first frame. Data already moved to pending_ survives.
    inbox_.clear();
    for (int attempt = 1;; ++attempt) {
        if (connectPrintPort()) {
            break;
        }
        closeData();
        // At least one attempt is made and at most five; a slow failure that uses up the I/O
        // time-out ends the retries sooner.
        if (attempt >= 5 || watch.elapsedMillis() > int64_t(ioTimeout_)) {
            return false;
        }
    }
    if (portFromSettings_) {
        statusPort_ = commands::dataPort;
    } else if (!probeModel()) {
        closeData();
        return false;
    }
    // With a separate status port there is no opening frame to wait for. Otherwise the printer has
    // to send one, which gives lastStatus_ its first value.
    if (!portFromSettings_ && statusPort_ == commands::statusPort) {
        return true;
    }
    OnyxFrame frame;
    if (readFrame(false, frame) != FrameRead::Frame) {
        return false;
    }
    consumeFrame(frame, &lastStatus_);
    return true;
}

// Fails only when no UDP socket can be made. A printer that stays silent for the whole second is
// taken to report its status on the data port.
bool TcpTransport::probeModel() {
    Socket udp = udpSocket();
    if (!udp.valid()) {
        return false;
    }
    sockaddr_in target = address_;
    target.sin_port = htons(commands::modelProbePort);
    uint8_t reply[512];
    ssize_t n = -1;
    Stopwatch watch;
    while (n <= 0 && watch.elapsedMillis() < 1000) {
        // The request is repeated in each round, since either datagram may be lost.
        sendto(udp.fd(), commands::modelProbe.data(), commands::modelProbe.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&target), sizeof target);
        if (waitReadable(udp.fd(), 200)) {
            // Does not block even if the datagram reported as readable has since been dropped.
            n = recv(udp.fd(), reply, sizeof reply, MSG_DONTWAIT);
        }
    }
    statusPort_ = commands::dataPort;
    if (n <= 0) {
        return true;
    }
    std::string model = textInDatagram(reply, size_t(n), 36);
    if (model == "IFBD-HE05/06") {
        return true;
    }
    // Any other answer selects the status port, including one too short to hold a model name.
    statusPort_ = commands::statusPort;
    if (model == "TSP100LAN") {
        firmware_ = "TSP100LAN";
        std::string printer = textInDatagram(reply, size_t(n), 204);
        sharing_ = printer == "TSP143 (STR_T-001)" || printer == "TSP113 (STR_T-001)";
    } else {
        dkAirCash_ = model == "DK-AirCash";
    }
    return true;
}

void TcpTransport::closeData() {
    gracefulClose(socket_, 200);
    inbox_.clear();
}

bool TcpTransport::ensureConnected() {
    // A complete frame in the inbox counts as a pending reply: reconnecting would clear the inbox
    // and lose it.
    return reconnectIfPeerHungUp(
        socket_, [this] { closeData(); }, [this] { return getSocket(); }, frameReady());
}

bool TcpTransport::sendAll(const platform::Bytes& bytes) {
    size_t sent = 0;
    // The system may accept only part of the bytes, so the rest is sent in further rounds. An
    // empty command succeeds without a send.
    while (sent < bytes.size()) {
        ssize_t n = sendSome(socket_.fd(), bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) {
            closeData();
            return false;
        }
        sent += size_t(n);
    }
    return true;
}

bool TcpTransport::frameReady() const {
    return parseOnyxFrame(inbox_.data(), inbox_.size()).state == OnyxFrame::Complete;
}

// The frame stays in inbox_ and its offsets refer to it, so the caller must pass it to
// consumeFrame before the inbox changes.
TcpTransport::FrameRead TcpTransport::readFrame(bool oneReceive, OnyxFrame& frame) {
    for (;;) {
        frame = parseOnyxFrame(inbox_.data(), inbox_.size());
        if (frame.state == OnyxFrame::Complete) {
            return FrameRead::Frame;
        }
        // After an invalid frame there is no known place to resume parsing, so the connection is
        // dropped just as on a time-out.
        if (frame.state == OnyxFrame::Invalid || !waitReadable(socket_.fd(), int(ioTimeout_))) {
            closeData();
            return FrameRead::Failed;
        }
        uint8_t chunk[4096];
        ssize_t n = receiveSome(socket_.fd(), chunk, sizeof chunk);
        if (n <= 0) {
            closeData();
            return FrameRead::Failed;
        }
        inbox_.insert(inbox_.end(), chunk, chunk + n);
        // With `oneReceive` an unfinished frame is reported as Short and its bytes wait in the
        // inbox for the next call. A complete or invalid one is handled at the top of the loop.
        if (oneReceive &&
            parseOnyxFrame(inbox_.data(), inbox_.size()).state == OnyxFrame::Incomplete) {
            return FrameRead::Short;
        }
    }
}

void TcpTransport::consumeFrame(const OnyxFrame& frame, OnyxPrinterStatus_2* status) {
    if (frame.hasData) {
        // Blocks can arrive faster than they are read (several during one status drain), so
        // each one queues behind what is still unread.
        pending_.erase(pending_.begin(), pending_.begin() + long(pendingOffset_));
        pendingOffset_ = 0;
        pending_.insert(pending_.end(), inbox_.begin() + long(frame.dataOffset),
                        inbox_.begin() + long(frame.dataOffset + frame.dataLength));
    }
    if (status) {
        OnyxPrinterStatus_2 decoded;
        setRawStatus(decoded, inbox_.data(), frame.statusLength);
        // A status part that does not decode leaves the previous status standing.
        if (BuildParsedStatus(decoded)) {
            *status = decoded;
        }
    }
    // Erased last, because the data and status above are read at offsets from the start of the
    // inbox.
    inbox_.erase(inbox_.begin(), inbox_.begin() + long(frame.frameLength));
}

bool TcpTransport::receiveRaw(platform::Bytes& into, size_t max) {
    // Bytes already received go out first, to keep their order, and without waiting for more.
    if (!inbox_.empty()) {
        size_t n = std::min(max, inbox_.size());
        into.insert(into.end(), inbox_.begin(), inbox_.begin() + long(n));
        inbox_.erase(inbox_.begin(), inbox_.begin() + long(n));
        return true;
    }
    uint8_t chunk[1024];
    if (!waitReadable(socket_.fd(), int(ioTimeout_))) {
        closeData();
        return false;
    }
    ssize_t n = receiveSome(socket_.fd(), chunk, int64_t(std::min(max, sizeof chunk)));
    if (n <= 0) {
        closeData();
        return false;
    }
    into.insert(into.end(), chunk, chunk + n);
    return true;
}

bool TcpTransport::write(const uint8_t* buffer, uint32_t size, uint32_t& count) {
    count = 0;
    if (!ensureConnected()) {
        return false;
    }
    ssize_t n = sendSome(socket_.fd(), buffer, size);
    // A partial send is a success: `count` tells the caller how much was taken, and the remainder
    // is the caller's to send.
    if (n < 0) {
        closeData();
        return false;
    }
    count = uint32_t(n);
    return true;
}

bool TcpTransport::read(uint8_t* buffer, uint32_t size, uint32_t& count) {
    count = 0;
    if (!ensureConnected() || size == 0) {
        return false;
    }
    // Frames that carry only status add nothing to pending_, so the loop goes on to the next one.
    while (pendingOffset_ >= pending_.size()) {
        // Callers poll reads in a loop: a printer with nothing to say gives 0 bytes at once
        // instead of a wait for the whole I/O time-out that then fails and drops the link.
        if (inbox_.empty() && !waitReadable(socket_.fd(), 0)) {
            return true;
        }
        OnyxFrame frame;
        FrameRead r = readFrame(true, frame);
        if (r == FrameRead::Failed) {
            return false;
        }
        // The block is still incomplete, so the caller gets 0 bytes and asks again.
        if (r == FrameRead::Short) {
            return true;
        }
        consumeFrame(frame, &lastStatus_);
    }
    count = uint32_t(std::min<size_t>(size, pending_.size() - pendingOffset_));
    std::memcpy(buffer, pending_.data() + pendingOffset_, count);
    // A block larger than the caller's buffer is served in pieces: with 100 bytes pending and a
    // size of 60, successive calls give 60 and 40.
    pendingOffset_ += count;
    if (pendingOffset_ >= pending_.size()) {
        pending_.clear();
        pendingOffset_ = 0;
    }
    return true;
}

std::optional<std::string> TcpTransport::dipSwitchInformation(int channel) const {
    // Any channel other than 1 reads the second entry.
    return dipSwitch_[channel == 1 ? 0 : 1];
}

} // namespace printerport
