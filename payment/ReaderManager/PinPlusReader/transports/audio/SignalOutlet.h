#pragma once

#include <cstddef>
#include <string>

namespace payment {

// The text lines the modem's signal objects post.
enum class SignalPost {
    DropMessage,
    EmptyMessage,
    UnknownSymbol,
    VectorTooLarge,
    NeedDsp,
    // Our graph's own line: the transmitter played the last marker of a message.
    MessageSent,
};

std::string signalPostText(SignalPost post, char symbol);

// Where the signal objects' output goes. Called on the audio thread: implementations must not
// block or allocate.
class SignalOutlet {
public:
    virtual ~SignalOutlet() = default;
    virtual void post(SignalPost post, char symbol) = 0;
    // One received message: its digits, not terminated.
    virtual void symbol(const char* digits, size_t length) = 0;
};

} // namespace payment
