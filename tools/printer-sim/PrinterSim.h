#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"
#include "printer-port/Socket.h"
#include "tools/printer-sim/ReceiptImage.h"

#include <poll.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace printersim {

struct Command;

enum class Emulation { Onyx, EscPos, Portable };

struct PrinterSimConfig {
    std::string address = "127.0.0.1";
    uint16_t dataPort = 9100;   // 0 picks a free port
    uint16_t statusPort = 9101; // 0 picks a free port
    uint16_t probePort = 22222; // 0 picks a free port
    // Where the probe socket listens; broadcasts reach only a socket bound to the wildcard
    // address. Empty: the printer's address.
    std::string discoveryBind;
    // The address the discovery reply announces. Empty: the printer's address.
    std::string advertiseAddress;
    Emulation emulation = Emulation::Onyx;
    std::string interfaceModel = "SIM-LAN"; // "IFBD-HE05/06" keeps the status on the data port
    std::string printerModel = "SIM-PRINTER";
    std::string firmware = "SIM-PRINTER Ver2.0";
    std::array<uint8_t, 6> mac{0x00, 0x11, 0x62, 0x0A, 0xBC, 0xDE};
    // Channel 1's top two bits also answer the button-security query.
    uint8_t dipSwitch1 = 0x0F;
    uint8_t dipSwitch2 = 0xF0;
    size_t probeReplyLength = 256;
    std::string wifiReplyAddress; // Empty: the requester's own address.
    std::string recordPath;
    std::string pngPath;
    // The portable printer's acknowledgement of a checked block: 26h or 27h.
    uint8_t acknowledgement = 0x26;
};

// What a module in front of the printer (a Bluetooth module's command mode, the settings
// commands) makes of the bytes at the start of a connection's input.
// Hangup: consumed, answered, and then the module drops the link.
enum class Intercept { NotMine, Incomplete, Consumed, Hangup };
// Consumes `used` bytes and leaves what to answer in `reply`.
using Interceptor = std::function<Intercept(const uint8_t* bytes, size_t length, size_t& used,
                                            platform::Bytes& reply)>;

// What the printer reports and how it misbehaves; tests and the control input change it.
struct PrinterConditions {
    bool offline = false;
    bool coverOpen = false;
    bool paperOut = false;
    bool drawerOpen = false;
    bool offlineAtBegin = false;
    bool offlineAtEnd = false;
    bool dropOnNextData = false; // close the data connection when data next arrives
    bool stall = false;          // accept, never read, never answer
    size_t stallAfterBytes = 0;  // stall once this many job bytes have arrived (0: never)
    bool noReply = false;        // read everything, answer nothing
    bool duplicateReplies = false;
    size_t statusReplyLength = 0; // send only this many status bytes (0: all)
    // The status port's answer to the onyx request, byte for byte, in place of the status.
    std::optional<platform::Bytes> onyxStatusPortReply;
    // The customer display's answer to the connection query; none: no display support, no
    // answer.
    std::optional<bool> displayConnected;
    // The barcode reader behind the printer; none: no reader answers its requests.
    std::optional<bool> barcodeReaderAttached;
    // Scanned data the reader holds until it is fetched.
    platform::Bytes barcodeData;
};

struct PrinterCounters {
    int dataConnections = 0;
    int dataConnectionsClosed = 0;
    int drops = 0;
    int probes = 0;
    int statusPortRequests = 0;
    int wifiReservations = 0;
    int checkedBlocks = 0;
    int statusPrompts = 0;      // NUL and ESC ACK SOH answered on the data connection
    int queries = 0;            // firmware and dip-switch queries answered
    int readerRequests = 0;     // barcode reader status and data requests answered
    int barcodeDataFetches = 0; // of those, data requests
    platform::Bytes lastWifiRequest;
    uint8_t etbCounter = 0;
    uint8_t printEndCounter = 0;
    size_t dataBytes = 0;
};

// A network printer on the address it is given: TCP data and status ports, the UDP model
// probe and discovery, the Wi-Fi handshake, portable status, checked-block counters. Every byte
// received on the data port is kept (and written to the record file), and printed raster
// becomes a receipt image.
class PrinterSim {
public:
    explicit PrinterSim(PrinterSimConfig config);
    ~PrinterSim();
    PrinterSim(const PrinterSim&) = delete;
    PrinterSim& operator=(const PrinterSim&) = delete;

    platform::Result<void> start();
    void stop();

    const std::string& address() const { return config_.address; }
    std::string portName() const { return "TCP:" + config_.address; }
    uint16_t dataPort() const { return boundData_; }
    uint16_t statusPort() const { return boundStatus_; }
    uint16_t probePort() const { return boundProbe_; }

    // A data connection over a socket the printer is handed, as an accessory session reaches it:
    // replies go out as they are, the onyx status only when asked for.
    void adoptAccessorySession(int fd);
    // Closes every accessory session from the printer's side.
    void dropAccessorySessions();
    void setInterceptor(Interceptor interceptor);

    void setConditions(const PrinterConditions& conditions);
    PrinterConditions conditions() const;
    void setDipSwitches(uint8_t channel1, uint8_t channel2);
    PrinterCounters counters() const;
    platform::Bytes received() const;
    ReceiptImage receipt() const;
    bool writePng(const std::string& path) const;
    // Waits until `done` holds for the counters, at most `timeout`.
    bool waitUntil(const std::function<bool(const PrinterCounters&)>& done,
                   std::chrono::milliseconds timeout);

private:
    struct Connection {
        printerport::Socket socket;
        bool status = false;    // a status-port connection
        bool wifi = false;      // reserved by the Wi-Fi handshake: replies go out as they are
        bool accessory = false; // an accessory session: replies as they are, status on request
        bool closed = false;
        // Events are matched to a connection by this number, not by its descriptor: a socket
        // closed while the printer waited in poll can hand its number to the next one.
        uint64_t serial = 0;
        // Between ESC * r A and ESC * r B "b" starts a raster row, not text.
        bool rasterGraphics = false;
        platform::Bytes inbox;
    };
    // What one poll waits on: for each descriptor, the serial of its connection, 0 for the
    // printer's own sockets.
    struct PollList {
        std::vector<pollfd> fds;
        std::vector<uint64_t> serials;
    };
    void run();
    PollList pollList();
    void serve(const PollList& list);
    std::unique_ptr<Connection> newConnection(int fd);
    void accept(int listener, bool status);
    void closeConnection(Connection& c);
    void receiveData(Connection& c);
    void receiveStatusRequest(Connection& c);
    void answerProbe(int fd);
    void answerWifi(int fd);
    void handle(Connection& c);
    void respond(Connection& c, const Command& command);
    void respondOnyx(Connection& c, const Command& command);
    void respondPortable(Connection& c, const Command& command);
    void jobControl(Connection& c, int n);
    void answerBarcodeReader(Connection& c, int request);
    void sendReply(Connection& c, const platform::Bytes& data);
    void sendRaw(Connection& c, const platform::Bytes& bytes);
    platform::Bytes onyxStatus(bool extension) const;
    platform::Bytes escPosStatus() const;
    uint8_t escPosRealTimeStatus(int n) const;
    bool intercept(Connection& c, size_t& used);
    uint8_t portableStatus() const;
    void changed();
    void beginBlock();
    bool endBlock();

    PrinterSimConfig config_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    PrinterConditions conditions_;
    PrinterCounters counters_;
    platform::Bytes received_;
    ReceiptImage receipt_;
    bool inBlock_ = false;
    int blockEtbs_ = 0;
    bool jobAbandoned_ = false;
    int portablePhase_ = 0;
    std::FILE* record_ = nullptr;
    // Only a printer that started draws its receipt on stopping: one that could not read the
    // earlier picture must leave that file as it was.
    bool drawsReceipt_ = false;
    std::map<uint16_t, bool> wifiPorts_;
    Interceptor interceptor_;
    uint64_t lastSerial_ = 0;

    printerport::Socket dataListener_;
    printerport::Socket statusListener_;
    printerport::Socket probeSocket_;
    printerport::Socket wifiSocket_;
    int wake_[2] = {-1, -1};
    uint16_t boundData_ = 0;
    uint16_t boundStatus_ = 0;
    uint16_t boundProbe_ = 0;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::thread thread_;
    bool stopping_ = false;
};

} // namespace printersim
