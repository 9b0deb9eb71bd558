/*
 * Records what a device provider tells its delegate, so that a test can check the number, order
 * and content of the reports afterwards. Each callback appends to its own list, which keeps order
 * within one kind of report but not between kinds. A helper builds reader records to feed into a
 * scan.
 */
#pragma once

#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProvider.h"

#include <optional>
#include <vector>

namespace payment::test {

// What a device provider reported, report by report.
class RecordingDeviceListener final : public KLVWalkthroughDeviceProviderDelegate {
public:
    // List and error are kept together, so an empty result can be told from a failed one.
    struct Discovery {
        KLVWalkthroughDevices devices;
        std::optional<platform::Error> error;
    };
    struct Connection {
        KLVWalkthroughDeviceProviderDevice::Ptr device;
        std::optional<platform::Error> error;
    };
    void provider(KLVWalkthroughDeviceProviderProtocol&, const KLVWalkthroughDevices& devices,
                  const std::optional<platform::Error>& error) override {
        discoveries.push_back({devices, error});
    }
    void providerDidConnect(KLVWalkthroughDeviceProviderProtocol&,
                            const KLVWalkthroughDeviceProviderDevice::Ptr& device,
                            const std::optional<platform::Error>& error) override {
        connections.push_back({device, error});
    }
    void providerDidUpdateAvailability(KLVWalkthroughDeviceProviderProtocol& provider) override {
        // The callback carries no value, so the provider is asked at once; the list holds the
        // availability at the time of each report, not the latest one.
        availability.push_back(provider.isAvailable());
    }
    std::vector<Discovery> discoveries;
    std::vector<Connection> connections;
    std::vector<bool> availability;
};

// A Bluetooth LE reader record as a scan reports it: advertised name and main service.
inline std::shared_ptr<KLVBluetoothReader>
scannedReader(const std::string& identifier, const std::string& name, const std::string& service) {
    // The identifier is fixed at construction, while name and service are set afterwards, as
    // cached data.
    auto reader = std::make_shared<KLVBluetoothReader>(identifier);
    reader->setCachedReaderName(name);
    reader->setDesiredServiceIdentifier(service);
    return reader;
}

} // namespace payment::test
