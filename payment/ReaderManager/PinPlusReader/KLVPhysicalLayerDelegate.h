#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

#include <memory>

namespace payment {

class KLVPhysicalLayerManager;

// What a transport of the DEZ+ reader reports to the link layer, from any thread.
class KLVPhysicalLayerDelegate {
public:
    virtual ~KLVPhysicalLayerDelegate() = default;

    // Bytes from the reader, in whatever pieces the transport received them.
    virtual void didReceiveData(const platform::Bytes& data) = 0;
    // A transport failure; the link layer looks only at the code.
    virtual void didReceiveError(const platform::Error& error) = 0;
    // The last frame given to sendData has left the device.
    virtual void didFinishSending() = 0;
    // The answer to one wake request of the transport.
    virtual void managerDidWakeReader(KLVPhysicalLayerManager& manager, bool successfully) = 0;
    // Where the wake tone lives, for transports that play it.
    virtual std::shared_ptr<platform::Bundle>
    bundleContainingReaderResourcesForManager(KLVPhysicalLayerManager& manager) = 0;
};

} // namespace payment
