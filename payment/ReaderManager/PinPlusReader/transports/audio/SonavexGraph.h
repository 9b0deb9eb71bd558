#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/SignalOutlet.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/YouReceive.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/YouSend.h"
#include "platform/foundation/Result.h"

#include <array>
#include <atomic>
#include <semaphore>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace payment {

// The Sonavex modem's fixed signal graph, in place of a patch file:
//   "message-to-encode" -> yousend~ (set_message) -> audio output, both channels
//   audio input, first channel -> youreceive~ -> "message-received"
//   posted lines of both objects -> the receiver's print lines
// The creation arguments (below) are ours; the simulated reader in tools/dez-reader-audio
// uses the same numbers. The audio thread hands symbols and lines over through fixed slots;
// a delivery thread of the graph passes them on, as the engine's message thread would.
class SonavexGraph final : private SignalOutlet {
public:
    // yousend~ 3 1: bursts of 3 ms of tone (132 samples at 44.1 kHz) and 1 ms of silence.
    static constexpr float kToneMilliseconds = 3;
    static constexpr float kGapMilliseconds = 1;
    // youreceive~ 3 3: a reader symbol is 3 ms (132 samples) of tone, the gap after it shorter
    // than the receiver's 6 ms of silence that ends a symbol.
    static constexpr float kSymbolMilliseconds = 3;
    static constexpr size_t kSymbolSlots = 4;
    static constexpr size_t kPostSlots = 64;

    class Receiver {
    public:
        virtual ~Receiver() = default;
        virtual void receiveSymbol(const std::string& symbol) = 0;
        virtual void receivePrint(const std::string& line) = 0;
    };

    explicit SonavexGraph(Receiver& receiver);
    ~SonavexGraph() override;
    SonavexGraph(const SonavexGraph&) = delete;
    SonavexGraph& operator=(const SonavexGraph&) = delete;

    // A block the receiver cannot take is refused (and its line posted).
    platform::Result<void> dsp(float sampleRate, size_t framesPerBlock);
    // The receiver "message-to-encode": a digit string for the transmitter.
    platform::Result<void> messageToEncode(std::string_view digits);

    // Drops what waits to be sent; only while the stream is stopped.
    void discardOutput() { send_.discard(); }

    // Audio thread: interleaved stereo frames.
    void render(std::span<float> stereo);
    void process(std::span<const float> stereo);

    // Nothing being sent and nothing on its way to the receiver.
    bool isIdle() const;
    // Symbols and lines lost because the delivery thread fell behind.
    uint64_t dropped() const { return dropped_.load(); }

    YouSend& transmitter() { return send_; }
    YouReceive& receiver() { return receive_; }

private:
    struct SymbolSlot {
        std::array<char, YouReceive::kBufferSize> digits{};
        size_t length = 0;
    };
    struct PostSlot {
        SignalPost post = SignalPost::DropMessage;
        char symbol = 0;
    };

    void post(SignalPost post, char symbol) override;
    void symbol(const char* digits, size_t length) override;
    void deliver();
    bool deliverOne();

    Receiver& receiver_;
    YouSend send_{kToneMilliseconds, kGapMilliseconds};
    YouReceive receive_{kSymbolMilliseconds, kSymbolMilliseconds};

    std::array<SymbolSlot, kSymbolSlots> symbols_{};
    std::atomic<size_t> symbolsWritten_{0};
    std::atomic<size_t> symbolsRead_{0};
    std::array<PostSlot, kPostSlots> posts_{};
    std::atomic<size_t> postsWritten_{0};
    std::atomic<size_t> postsRead_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<int> delivering_{0};

    std::counting_semaphore<> signal_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace payment
