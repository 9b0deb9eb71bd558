#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPhysicalLayerManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportRegistry.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothByteStuffing.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothReader.h"
#include "platform/bluetooth/Central.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

inline constexpr const char* KLVReaderBluetoothNotificationCentralDidUpdateState =
    "KLVReaderBluetoothNotificationCentralDidUpdateState";
inline constexpr const char* KLVReaderBluetoothNotificationDidConnect =
    "KLVReaderBluetoothNotificationDidConnect";
inline constexpr const char* KLVReaderBluetoothNotificationDidDisconnect =
    "KLVReaderBluetoothNotificationDidDisconnect";
// Under this key the disconnect notification carries the radio's error, as a platform::Error.
inline constexpr const char* KLVReaderBluetoothNotificationKeyError =
    "KLVReaderBluetoothReaderNotificationKeyError";

// The Bluetooth LE transport of the DEZ+ reader family (transport type 3): scans for readers,
// connects to a chosen or saved one, wakes it, writes each frame in 20-byte chunks and hands
// whole received messages to the link layer.
// Every step of the radio runs on one serial queue, which is also the central's queue; callers
// may use it from any thread. Callbacks and notifications arrive on the main queue; timers run
// on the main queue's clock.
class KLVBluetoothManager final : public KLVPhysicalLayerManager,
                                  public platform::bluetooth::CentralDelegate,
                                  public std::enable_shared_from_this<KLVBluetoothManager> {
public:
    using Reader = std::shared_ptr<KLVBluetoothReader>;
    using ReadersCallback =
        std::function<void(std::vector<Reader> readers, std::optional<platform::Error> error)>;
    using ConnectCallback =
        std::function<void(Reader reader, std::optional<platform::Error> error)>;

    static constexpr const char* kCentralQueueLabel =
        "com.kelvo.KLVBluetoothManager.CBCentralDelegate";
    static constexpr size_t kChunkLength = 20;
    // Follows the reader's name in the request that switches the reader's Bluetooth mode; the
    // reader's protocol fixes it.
    static constexpr const char* kModeChangeSuffix = "3f9a0c6e2";
    // Half a second gives the reader the request before the link goes.
    static constexpr double kModeChangeDisconnectDelay = 0.5;

    static std::shared_ptr<KLVBluetoothManager> sharedManager();
    // A transport of its own (tests, tools); the central is made on first use.
    static std::shared_ptr<KLVBluetoothManager> create();
    // Makes the shared transport serve transport type 3 of the registry.
    static void registerTransport(KLVTransportRegistry& registry);
    ~KLVBluetoothManager() override;

    void startScanningForReadersWithMask(unsigned mask, ReadersCallback updateBlock);
    void stopScanningForReaders();
    bool isScanningForReaders() const;
    // The readers of the running scan, strongest first; none when no scan runs.
    std::vector<Reader> discoveredReaders() const;

    void connectToReader(Reader reader, ConnectCallback updateBlock);
    // A saved reader: true when a connection exists or was started.
    bool connectToRetrievedReader(Reader reader);
    void disconnectFromReader();
    Reader currentBluetoothReader() const;
    bool hasValidReaderConnection() const;
    // The central's state; asking makes the central, which then reports its state.
    platform::bluetooth::PowerState centralState();
    // Asks the connected reader to change its Bluetooth mode, then leaves the link: true when the
    // request was written.
    bool changeBTMode();

    // The value a reader of the current family expects before it opens its link. It is part of
    // the reader's protocol, computed from the advertised name: it proves nothing about who the
    // peer is, and nothing here treats it so.
    platform::Bytes readerPasswordForReaderShortName(const std::string& name) const;
    static std::string printableCBCharacteristicsProperty(uint32_t properties);

    // KLVPhysicalLayerManager
    void sendData(const platform::Bytes& frame) override;
    void wakeReader(const std::string& identifier) override;
    void reset() override;
    void stop() override;

    platform::Queue& queue() { return queue_; }

    // platform::bluetooth::CentralDelegate
    void centralDidUpdateState(platform::bluetooth::Central&,
                               platform::bluetooth::PowerState state) override;
    void centralDidDiscover(platform::bluetooth::Central&,
                            const std::shared_ptr<platform::bluetooth::Peripheral>& peripheral,
                            const platform::bluetooth::Advertisement& advertisement) override;
    void centralDidConnect(platform::bluetooth::Central&,
                           const std::shared_ptr<platform::bluetooth::Peripheral>&) override;
    void centralDidFailToConnect(platform::bluetooth::Central&,
                                 const std::shared_ptr<platform::bluetooth::Peripheral>&,
                                 const platform::Error& error) override;
    void centralDidDisconnect(platform::bluetooth::Central&,
                              const std::shared_ptr<platform::bluetooth::Peripheral>& peripheral,
                              const std::optional<platform::Error>& error) override;

private:
    using Characteristic = platform::bluetooth::Characteristic;
    struct Timer {
        std::optional<platform::TimerId> id;
        uint64_t generation = 0;
    };
    struct Chunk {
        platform::Bytes bytes;
        platform::bluetooth::WriteType type;
    };

    KLVBluetoothManager();
    void onQueue(std::function<void(KLVBluetoothManager&)> task);
    platform::bluetooth::Central& centralManager();

    // Everything below runs on the queue.
    Reader uniqueReaderForPeripheral(const std::shared_ptr<platform::bluetooth::Peripheral>& p);
    void stopScan();
    void failScan(const platform::Error& error);
    void connect(const Reader& reader, bool hasBeenRetrieved, ConnectCallback updateBlock);
    bool connectRetrieved(const Reader& reader);
    std::shared_ptr<platform::bluetooth::Peripheral> retrieve(const std::string& identifier);
    double connectionTimeIntervalForReader(const Reader& reader, bool hasBeenRetrieved) const;
    void disconnect();
    bool requestModeChange();
    void resetAfterReaderDisconnect();
    void resetPacketLayer();

    void servicesDiscovered(const std::shared_ptr<platform::bluetooth::Peripheral>& p,
                            const platform::Result<std::vector<platform::bluetooth::Service>>& r);
    void discoverReaderCharacteristics(const std::shared_ptr<platform::bluetooth::Peripheral>& p,
                                       const std::vector<std::string>& filter);
    void characteristicsDiscovered(const std::shared_ptr<platform::bluetooth::Peripheral>& p,
                                   const platform::bluetooth::Service& service,
                                   const platform::Result<std::vector<Characteristic>>& r);
    void airCharacteristicsDiscovered(const std::shared_ptr<platform::bluetooth::Peripheral>& p,
                                      const std::vector<Characteristic>& all);
    void pinPlusCharacteristicsDiscovered(const std::shared_ptr<platform::bluetooth::Peripheral>& p,
                                          const std::vector<Characteristic>& all);
    void didConnectToReader(const Reader& reader, const std::optional<platform::Error>& error);
    void finalizeConnectionToReader(const Reader& reader, std::optional<platform::Error> error);
    void runDidConnectBlock(const Reader& reader, const std::optional<platform::Error>& error);
    void didUpdateValue(const Characteristic& c, const platform::Bytes& value);
    void didFailToRead(const Characteristic& c, const platform::Error& error);
    void airPowerStateUpdated(const platform::Bytes& value);
    bool readerIsAwake() const;
    bool validConnection() const;
    std::shared_ptr<platform::bluetooth::Peripheral> connectedPeripheral() const;

    void send(const platform::Bytes& frame);
    void writeNextChunk();
    void failSend(long code);
    void wake(const std::string& identifier);
    void tellWake(bool successfully);
    void tellError(long code);

    bool isAirReader() const;
    bool isPinCSRReader() const;
    bool isPinCSRLESCReader() const;

    void schedule(Timer& timer, double seconds, bool isWakeTimer);
    void invalidate(Timer& timer);
    void fireTimer(Timer& timer, bool isWakeTimer);
    void timerFired(bool isWakeTimer);

    // Declared first so that it ends last: every member below is used on it.
    mutable platform::SerialQueue queue_{kCentralQueueLabel};
    std::shared_ptr<platform::bluetooth::Central> central_;

    bool isScanning_ = false;
    unsigned scanMask_ = 0;
    ReadersCallback discoveredReadersBlock_;
    std::vector<Reader> discoveredReadersSet_;
    ConnectCallback connectedToReaderBlock_;
    std::map<std::string, Reader> uniqueReaders_;
    Reader currentBluetoothReader_;
    std::optional<std::string> pendingRetrievalUUID_;

    std::optional<platform::bluetooth::Service> readerService_;
    std::string readerDataUUID_;
    std::optional<Characteristic> readerCharacteristicCommandWrite_;
    std::optional<Characteristic> pinplusCharacteristicStateRead_;
    std::optional<Characteristic> pinplusCharacteristicWakeWrite_;
    std::optional<Characteristic> airCharacteristicCommandRead_;
    std::optional<Characteristic> airCharacteristicStateRead_;
    std::optional<Characteristic> airCharacteristicConnect_;
    bool didReceiveStatusUpdate_ = false;
    bool didCheckBondingState_ = false;
    // The last state value, from the DEZ+ state or the Air power-state characteristic.
    platform::Bytes stateValue_;

    KLVBluetoothMessageDecoder decoder_;
    std::deque<Chunk> pendingChunks_;
    Timer wakeReaderTimer_;
    Timer connectToReaderTimer_;
};

} // namespace payment
