#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <functional>
#include <memory>

// Consumes a peripheral's reply from the caller's receive buffer: `count` is the number of bytes
// held at the buffer's front, read and updated. Answers 1 when a complete reply was parsed, 0
// while no reply header has arrived, 2 (weight replies) while a reply is incomplete or invalid.
// The caller appends its next read after the count it gets back and calls again.
using ReplyHandler = std::function<int64_t(uint8_t* buffer, int32_t* count)>;

// Base of the reply parsers: the query to send and the handler for what comes back. A handler
// that outlives its parser parses nothing.
class ISCPParser {
public:
    ISCPParser() = default;
    ISCPParser(const ISCPParser&) = delete;
    ISCPParser& operator=(const ISCPParser&) = delete;
    virtual ~ISCPParser() = default;

    virtual platform::Bytes createSendCommands() const { return {}; }
    virtual platform::Bytes createReceiveCommands() const { return {}; }

    const ReplyHandler& completionHandler() const { return completionHandler_; }
    void setCompletionHandler(ReplyHandler handler) { completionHandler_ = std::move(handler); }

protected:
    // A handler that calls `parse` on `self` while the parser lives and answers `gone` after.
    template <typename Parser>
    ReplyHandler guarded(Parser* self, int64_t (Parser::*parse)(uint8_t*, int32_t*),
                         int64_t gone) const {
        return [self, parse, gone, alive = std::weak_ptr<const void>(alive_)](
                   uint8_t* buffer, int32_t* count) -> int64_t {
            if (alive.expired() || buffer == nullptr || count == nullptr) {
                return gone;
            }
            return (self->*parse)(buffer, count);
        };
    }

private:
    ReplyHandler completionHandler_;
    std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
};
