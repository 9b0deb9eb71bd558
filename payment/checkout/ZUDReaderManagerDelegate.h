#pragma once

#include "payment/checkout/ZUDReaderManagerTypes.h"
#include "payment/model/ZUDReaderManagerCardDict.h"

#include <map>
#include <optional>
#include <string>

namespace payment {

class ZUDReaderManager;

// What the delegate hears of a state change: the four names of the broadcast notification,
// and, only for GotCard, the card as the payment manager may take it.
struct ZUDReaderManagerStateInfo {
    std::map<std::string, std::string> stateDictionary;
    std::optional<ZUDReaderManagerCardDict> cardDict;
};

// The one listener that hears the card itself (the payment manager). Called on the main queue.
class ZUDReaderManagerDelegate {
public:
    virtual ~ZUDReaderManagerDelegate() = default;
    virtual void readerManagerReaderChangedToState(ZUDReaderManager& manager,
                                                   ZUDReaderManagerReaderState state,
                                                   const ZUDReaderManagerStateInfo& userInfo) = 0;
};

} // namespace payment
