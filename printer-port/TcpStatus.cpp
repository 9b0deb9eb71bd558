/*
 * Obtains the printer's current status, either over a short connection to the status port or from
 * the frames that arrive on the data connection. getParsedStatus2 chooses the way from emulation_
 * and statusPort_. lastStatus_ is shared by the two frame-style ways: draining the data connection
 * updates it, and a status port answer replaces it.
 */
#include "printer-port/PrinterCommands.h"
#include "printer-port/StatusDecoding.h"
#include "printer-port/TcpTransport.h"

#include <sys/socket.h>

namespace printerport {

namespace {

// The status port's answer: a onyx status block, at least 7 bytes.
bool acceptableStatusPortReply(const uint8_t* b, size_t n) {
    if (n < 7 || (b[0] & 0x11) != 0x01 || (b[1] & 0x91) != 0x80) {
        return false;
    }
    for (size_t i = 2; i < 7; ++i) {
        if ((b[i] & 0x91) != 0) {
            return false;
        }
    }
    return true;
}

// One request on a short connection of its own; the reply is what arrives within the wait.
ssize_t askStatusPort(const sockaddr_in& printer, const platform::Bytes& request,
                      uint32_t timeoutMillis, uint8_t* reply, size_t replySize) {
    // Works on a copy, so the transport's own address keeps its data port.
    sockaddr_in target = printer;
    target.sin_port = htons(commands::statusPort);
    Socket s = connectTcp(target, timeoutMillis);
    if (!s.valid() || sendSome(s.fd(), request.data(), request.size()) != ssize_t(request.size())) {
        gracefulClose(s, 200);
        return -1;
    }
    // Stays -1 when nothing arrives in time; a peer that closes without answering gives 0, which
    // callers reject as too short.
    ssize_t n = -1;
    if (waitReadable(s.fd(), int(timeoutMillis))) {
        n = receiveSome(s.fd(), reply, int64_t(replySize));
    }
    gracefulClose(s, 200);
    return n;
}

} // namespace

bool TcpTransport::getParsedStatus(OnyxPrinterStatus_2& status) {
    return getParsedStatus2(status, ioTimeout_);
}

bool TcpTransport::getParsedStatus2(OnyxPrinterStatus_2& status, uint32_t statusTimeoutMillis) {
    if (!ensureConnected()) {
        return false;
    }
    // This way uses ioTimeout_ and ignores the caller's status time-out.
    if (emulation_ == 2) {
        return escPosStatus(status);
    }
    if (!sendAll(commands::statusPrompt) || !drainDataConnection()) {
        return false;
    }
    if (statusPort_ == commands::statusPort) {
        return statusPortStatus(status, statusTimeoutMillis);
    }
    // Draining does not wait for new frames, so this is the latest status decoded so far.
    status = lastStatus_;
    return true;
}

bool TcpTransport::escPosStatus(OnyxPrinterStatus_2& status) {
    if (!sendAll(commands::escPosAutomaticStatus)) {
        return false;
    }
    uint8_t reply[4];
    ssize_t n = askStatusPort(address_, commands::statusPortRequestEscPos, ioTimeout_, reply, 4);
    if (n < 4) {
        return false;
    }
    // Decoded into a local record so that a failure leaves the caller's untouched.
    OnyxPrinterStatus_2 decoded;
    setRawStatus(decoded, reply, 4);
    if (!BuildParsedStatusESCPOS(decoded, 3)) {
        return false;
    }
    status = decoded;
    return true;
}

bool TcpTransport::drainDataConnection() {
    int frames = 0;
    // The inbox is checked first, since a whole frame may sit there while the socket has nothing
    // to read.
    while (frameReady() || waitReadable(socket_.fd(), 0)) {
        OnyxFrame frame;
        if (readFrame(false, frame) != FrameRead::Frame) {
            return false;
        }
        // Data blocks that arrive among the status frames are kept for the next read.
        consumeFrame(frame, &lastStatus_);
        // With a port taken from the settings, one drain handles at most two frames and leaves the
        // rest for the next call.
        if (statusPort_ == commands::dataPort && portFromSettings_ && ++frames == 2) {
            break;
        }
    }
    return true;
}

bool TcpTransport::statusPortStatus(OnyxPrinterStatus_2& status, uint32_t statusTimeoutMillis) {
    platform::Bytes request(51, 0x00);
    request[0] = 0x32;
    uint8_t reply[256];
    ssize_t n = askStatusPort(address_, request, statusTimeoutMillis, reply, sizeof reply);
    // The sign is tested before the cast, because -1 would turn into a huge length.
    if (n < 0 || !acceptableStatusPortReply(reply, size_t(n))) {
        return false;
    }
    OnyxPrinterStatus_2 decoded;
    setRawStatus(decoded, reply, size_t(n));
    if (!BuildParsedStatus(decoded)) {
        return false;
    }
    lastStatus_ = decoded;
    status = decoded;
    return true;
}

} // namespace printerport
