#pragma once

#include "app/SendCompletion.h"
#include "platform/dispatch/Clock.h"
#include "platform/foundation/Bytes.h"
#include "printer-extension/graphics/ISCPParser.h"
#include "printer-port/SMPort.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// The blocking send operations every printer job goes through. Each ends in exactly one outcome,
// handed to the completion (when given) on the calling thread just before it returns, and
// returns the outcome's success flag. They block for seconds: call them on
// GlobalQueueManager::serialQueue().
class Communication {
public:
    // How long the operations wait. Tests shorten them; the app keeps the defaults.
    struct Limits {
        platform::Duration writeTimeLimit = platform::seconds(30);
        platform::Duration replyTimeLimit = platform::seconds(1);
        platform::Duration replyPollInterval = std::chrono::milliseconds(10);
        // A write that took nothing waits this long before it tries again.
        platform::Duration writeRetryPause = std::chrono::milliseconds(10);
        platform::Duration bluetoothSettle = std::chrono::milliseconds(200);
        uint32_t endCheckedBlockTimeoutMillis = 30000;
        // How the operations pass each pause above; tests can count them instead of sleeping.
        std::function<void(platform::Duration)> pause = [](platform::Duration d) {
            std::this_thread::sleep_for(d);
        };
    };
    static Limits limits();
    static void setLimits(const Limits& limits);

    // Opens the port, wraps the write in the checked block and releases the port.
    static bool sendCommandsChecked(const platform::Bytes& commands,
                                    const std::optional<std::string>& portName,
                                    const std::optional<std::string>& portSettings,
                                    uint32_t timeoutMillis, const SendCompletion& completion = {});
    // Writes to a port the caller has opened and releases, between two status queries.
    static bool sendCommandsUnchecked(const platform::Bytes& commands,
                                      const std::shared_ptr<printerport::SMPort>& port,
                                      const SendCompletion& completion = {});
    // Writes the parser's query and feeds what comes back to it until it has a whole reply.
    static bool runConnectParser(const ISCPParser& parser,
                                 const std::shared_ptr<printerport::SMPort>& port,
                                 const SendCompletion& completion = {});

    // Bluetooth printers need a moment after opening before the first exchange.
    static void settleBluetoothPort(const std::string& portName);
};
