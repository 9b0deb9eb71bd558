#pragma once

#include "platform/foundation/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// A command buffer for a peripheral behind the printer. The printer passes the bytes on when
// they come framed as ESC GS B and the peripheral's letter, the 16-bit length (low byte first),
// then the bytes.
class PassThroughBuilder {
public:
    virtual ~PassThroughBuilder() = default;

    // A new frame around the commands; the commands stay. A buffer of 65536 bytes or more does not
    // fit the length: it is refused, logged, and the frame is empty.
    platform::Bytes passThroughCommands() const;

    void appendByte(uint8_t byte);
    void appendData(const platform::Bytes& data);
    void appendBytes(const uint8_t* bytes, size_t length);

    platform::Bytes& commands() { return commands_; }
    const platform::Bytes& commands() const { return commands_; }

protected:
    PassThroughBuilder(uint8_t peripheral, std::string_view name)
        : peripheral_(peripheral), name_(name) {}

private:
    uint8_t peripheral_;
    std::string_view name_;
    platform::Bytes commands_;
};
