#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPhysicalLayerManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace payment {

// Which transport object serves which transport type. The shared registry knows the socket,
// accessory and test transports; the Bluetooth LE and audio transports join it when they are
// set up. A type nobody serves has no transport.
class KLVTransportRegistry : public std::enable_shared_from_this<KLVTransportRegistry> {
public:
    using Factory = std::function<std::shared_ptr<KLVPhysicalLayerManager>()>;

    static KLVTransportRegistry& shared();
    // A registry with the socket, accessory and test transports' shared instances.
    static std::unique_ptr<KLVTransportRegistry> withBuiltInTransports();

    void registerTransport(int64_t transportType, Factory factory);
    // The transport of the type, or none.
    std::shared_ptr<KLVPhysicalLayerManager> transportFor(int64_t transportType) const;

private:
    mutable std::mutex mutex_;
    std::map<int64_t, Factory> factories_;
};

} // namespace payment
