#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPhysicalLayerDelegate.h"
#include "platform/foundation/Bytes.h"

#include <memory>
#include <mutex>
#include <string>

namespace payment {

// The base of every DEZ+ transport. A transport sends whole frames, hands received bytes over
// as they come (the link layer cuts them into frames) and answers each wake request once.
class KLVPhysicalLayerManager {
public:
    virtual ~KLVPhysicalLayerManager() = default;

    // The link layer, set before every send and wake. Not owned: the link owns its own
    // lifetime, and a transport that held it could end it on one of the link's own threads.
    void setDelegate(std::weak_ptr<KLVPhysicalLayerDelegate> delegate);
    // None once the link is gone.
    std::shared_ptr<KLVPhysicalLayerDelegate> delegate() const;

    // How long the transport may stay idle before it may shut its session.
    void setTimeIntervalUntilReset(double seconds);
    double timeIntervalUntilReset() const;

    virtual void sendData(const platform::Bytes& frame);
    virtual void reset();
    // A transport that cannot wake the reader says so at once, so that no wake request waits
    // for an answer that never comes.
    virtual void wakeReader(const std::string& identifier);
    // Only the audio modems take a line speed; the link layer asks before it sets one.
    virtual bool takesCommunicationSpeed() const { return false; }
    virtual void setCommunicationSpeed(unsigned long divider);
    // Seconds per frame byte that the acknowledgement time-out allows.
    virtual double timeoutPerByte() const;
    virtual void stop();

private:
    mutable std::mutex mutex_;
    std::weak_ptr<KLVPhysicalLayerDelegate> delegate_;
    double timeIntervalUntilReset_ = 0;
};

} // namespace payment
