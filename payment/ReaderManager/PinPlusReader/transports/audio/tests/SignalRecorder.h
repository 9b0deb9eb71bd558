#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/SignalOutlet.h"

#include <string>
#include <vector>

namespace payment::test {

// Records what a signal object posts and sends out.
class SignalRecorder final : public SignalOutlet {
public:
    void post(SignalPost post, char symbol) override {
        lines.push_back(signalPostText(post, symbol));
    }
    void symbol(const char* digits, size_t length) override {
        symbols.emplace_back(digits, length);
    }

    std::vector<std::string> lines;
    std::vector<std::string> symbols;
};

} // namespace payment::test
