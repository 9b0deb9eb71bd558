#pragma once

#include "platform/dispatch/Clock.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform::accessory {

class Accessory;

// The accessory's incoming bytes. Reads never block.
class InputStream {
public:
    explicit InputStream(int fd, Accessory& accessory) : fd_(fd), accessory_(accessory) {}
    bool hasBytesAvailable() const;
    // Waits at most `limit` for bytes; true when some are there.
    bool waitForBytes(Duration limit) const;
    // Waits at most `limit` for the device to hang up, without reading; true (and the accessory
    // counts as disconnected) when it has.
    bool waitForHangUp(Duration limit);
    // The bytes there, at most `length`; 0 when none, -1 on an error or when the device hung up
    // (the accessory then counts as disconnected).
    ssize_t read(uint8_t* bytes, size_t length);

private:
    int fd_;
    Accessory& accessory_;
};

// The accessory's outgoing bytes. Writes never block.
class OutputStream {
public:
    explicit OutputStream(int fd, Accessory& accessory) : fd_(fd), accessory_(accessory) {}
    bool hasSpaceAvailable() const;
    bool waitForSpace(Duration limit) const;
    // As many bytes as the link takes now; -1 on an error (a hung-up device counts as
    // disconnected).
    ssize_t write(const uint8_t* bytes, size_t length);

private:
    int fd_;
    Accessory& accessory_;
};

// An open link for one protocol of an accessory, over one file descriptor carrying both
// directions (an RFCOMM socket, a USB printer class device, a socket pair). Closing it frees the
// protocol for the next session.
class Session {
public:
    Session(std::shared_ptr<Accessory> accessory, std::string protocol, int fd);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Accessory& accessory() const { return *accessory_; }
    const std::string& protocol() const { return protocol_; }
    InputStream& inputStream() { return input_; }
    OutputStream& outputStream() { return output_; }

private:
    std::shared_ptr<Accessory> accessory_;
    std::string protocol_;
    int fd_;
    InputStream input_;
    OutputStream output_;
};

} // namespace platform::accessory
