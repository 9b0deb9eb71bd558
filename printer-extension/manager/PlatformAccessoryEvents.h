#pragma once

#include "printer-extension/manager/AccessoryEventSource.h"

#include <map>
#include <mutex>

// The platform accessory manager's connect and disconnect events, delivered on the main queue.
class PlatformAccessoryEvents final : public AccessoryEventSource {
public:
    Token startListening(Handler connected, Handler disconnected) override;
    void stopListening(Token token) override;
};
