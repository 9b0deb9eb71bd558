#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

#include <string>

namespace payment {

// What the Sonavex modem library tells its observers, on its delivery thread.
class SonavexObserver {
public:
    virtual ~SonavexObserver() = default;
    virtual void onReceive(const platform::Bytes& data) = 0;
    virtual void onMessageSent(const std::string& line) = 0;
    virtual void onError(const platform::Error& error) = 0;
    virtual void onLibReady() {}
};

} // namespace payment
