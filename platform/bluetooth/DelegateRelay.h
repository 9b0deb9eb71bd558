#pragma once

#include "platform/bluetooth/Central.h"

namespace platform::bluetooth {

// Hands a central's events to a delegate that the central must not keep alive: the central holds
// the relay weakly, and the delegate, which owns the relay, ends the central on its queue before
// it goes, so that it is never destroyed on that queue in the middle of an event.
class DelegateRelay final : public CentralDelegate {
public:
    explicit DelegateRelay(CentralDelegate& delegate) : delegate_(delegate) {}

    void centralDidUpdateState(Central& c, PowerState s) override {
        delegate_.centralDidUpdateState(c, s);
    }
    void centralDidDiscover(Central& c, const std::shared_ptr<Peripheral>& p,
                            const Advertisement& a) override {
        delegate_.centralDidDiscover(c, p, a);
    }
    void centralDidConnect(Central& c, const std::shared_ptr<Peripheral>& p) override {
        delegate_.centralDidConnect(c, p);
    }
    void centralDidFailToConnect(Central& c, const std::shared_ptr<Peripheral>& p,
                                 const Error& e) override {
        delegate_.centralDidFailToConnect(c, p, e);
    }
    void centralDidDisconnect(Central& c, const std::shared_ptr<Peripheral>& p,
                              const std::optional<Error>& e) override {
        delegate_.centralDidDisconnect(c, p, e);
    }

private:
    CentralDelegate& delegate_;
};

} // namespace platform::bluetooth
