#include "printer-extension/manager/BarcodeReaderReplies.h"

#include <algorithm>

namespace printerwatch {

namespace {

using platform::Bytes;

// The bytes received so far for one reply, and the time the reply may take.
struct Reply {
    Bytes buffer = Bytes(readerReceiveBufferSize);
    size_t held = 0;
    platform::TimePoint deadline;
};

std::optional<size_t> findHeader(const Reply& reply, uint8_t request, size_t frameLength) {
    const uint8_t header[] = {0x1B, 0x1D, 0x42, request};
    for (size_t at = 0; at + frameLength <= reply.held; ++at) {
        if (std::equal(header, header + 4, reply.buffer.begin() + long(at))) {
            return at;
        }
    }
    return std::nullopt;
}

uint32_t readMore(printerport::SMPort& port, Reply& reply) {
    return port.readPort(reply.buffer, uint32_t(reply.held),
                         uint32_t(readerReceiveBufferSize - reply.held));
}

// Reads until the request's header and the `frameLength - 4` bytes after it are held. While
// no header is held, only the last bytes that could still start one are kept, so a header
// split over two reads is found.
std::optional<size_t> readFrame(printerport::SMPort& port, const platform::Clock& clock,
                                Reply& reply, uint8_t request, size_t frameLength) {
    for (;;) {
        if (auto at = findHeader(reply, request, frameLength)) {
            return at;
        }
        if (reply.held >= frameLength) {
            std::copy(reply.buffer.begin() + long(reply.held - (frameLength - 1)),
                      reply.buffer.begin() + long(reply.held), reply.buffer.begin());
            reply.held = frameLength - 1;
        }
        if (clock.now() >= reply.deadline) {
            return std::nullopt;
        }
        reply.held += readMore(port, reply);
    }
}

} // namespace

std::optional<uint8_t> readReaderStatus(printerport::SMPort& port, const platform::Clock& clock) {
    Reply reply;
    reply.deadline = clock.now() + readerReplyWindow;
    auto at = readFrame(port, clock, reply, readerStatusRequest, 5);
    if (!at) {
        return std::nullopt;
    }
    return reply.buffer[*at + 4];
}

std::optional<Bytes> readReaderData(printerport::SMPort& port, const platform::Clock& clock) {
    Reply reply;
    reply.deadline = clock.now() + readerReplyWindow;
    auto at = readFrame(port, clock, reply, readerDataRequest, 6);
    if (!at) {
        return std::nullopt;
    }
    size_t length = reply.buffer[*at + 4] + 256u * reply.buffer[*at + 5];
    if (length > readerReceiveBufferSize) {
        return std::nullopt;
    }
    std::copy(reply.buffer.begin() + long(*at + 6), reply.buffer.begin() + long(reply.held),
              reply.buffer.begin());
    reply.held -= *at + 6;
    while (reply.held < length) {
        if (clock.now() >= reply.deadline) {
            return std::nullopt;
        }
        reply.held += readMore(port, reply);
    }
    return Bytes(reply.buffer.begin(), reply.buffer.begin() + long(length));
}

} // namespace printerwatch
