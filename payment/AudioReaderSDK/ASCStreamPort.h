#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace payment {

// What the reader's driver needs of the stream to the jack: the audio stream in the app, a
// byte-level stand-in in tests of the driver alone.
class ASCStreamPort {
public:
    // Stream statuses as the driver tests them.
    static constexpr int64_t kStatusOpen = 2;
    static constexpr int64_t kStatusClosed = 6;

    enum class Event { OpenCompleted, BytesAvailable, EndEncountered, Other };
    // Called on the stream's threads; BytesAvailable on the audio input thread, which waits.
    using Listener = std::function<void(Event)>;

    virtual ~ASCStreamPort() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual int64_t streamStatus() const = 0;
    // Sets the status as a route change would, with the events that go with it.
    virtual void setStreamStatus(int64_t status) = 0;
    bool isHeadsetPluggedIn() const { return streamStatus() == kStatusOpen; }

    // An empty listener detaches the driver.
    virtual void setListener(Listener listener) = 0;
    virtual size_t read(std::span<uint8_t> out) = 0;
    // Blocks until the bytes are played: their count, or -1 when the stream is not open.
    virtual long write(std::span<const uint8_t> bytes) = 0;
    // Plays raw samples and returns at once; false when they cannot be played.
    virtual bool sendRawData(std::span<const int16_t> samples) = 0;
};

} // namespace payment
