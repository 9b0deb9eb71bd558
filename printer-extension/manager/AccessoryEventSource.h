#pragma once

#include <functional>
#include <string>
#include <vector>

// What the connection manager needs to know of a Bluetooth or USB accessory that came or went.
struct AccessoryEvent {
    std::string name;
    std::vector<std::string> protocolStrings;
};

// The platform's accessory connect and disconnect events, delivered while someone listens.
class AccessoryEventSource {
public:
    using Handler = std::function<void(const AccessoryEvent&)>;
    using Token = unsigned long;

    virtual ~AccessoryEventSource() = default;
    virtual Token startListening(Handler connected, Handler disconnected) = 0;
    virtual void stopListening(Token token) = 0;
};
