#include "printer-port/EthernetSearch.h"
#include "printer-port/SMPort.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace printerport {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// What the background search hands back; it outlives a caller that stopped waiting, so late
// results are dropped safely.
struct SearchResult {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::vector<PortInfo> ethernet;
};

} // namespace

uint32_t SMPort::wifiBroadcastAddress() {
    std::vector<uint32_t> addresses = broadcastAddresses();
    return addresses.empty() ? 0 : addresses.front();
}

bool SMPort::searchEthernetPrinter(std::vector<PortInfo>& list) {
    return searchEthernet(list, broadcastAddresses());
}

std::vector<PortInfo> SMPort::searchPrinter() {
    auto result = std::make_shared<SearchResult>();
    std::thread([result] {
        std::vector<PortInfo> found;
        searchEthernetPrinter(found);
        std::lock_guard lock(result->mutex);
        result->ethernet = std::move(found);
        result->done = true;
        result->finished.notify_all();
    }).detach();
    std::unique_lock lock(result->mutex);
    result->finished.wait_for(lock, std::chrono::seconds(10), [&] { return result->done; });
    // Bluetooth, USB and Bluetooth LE printers are not searched in this build.
    return result->done ? result->ethernet : std::vector<PortInfo>{};
}

std::optional<std::vector<PortInfo>>
SMPort::searchPrinter(const std::optional<std::string>& target) {
    if (!target) {
        return std::nullopt;
    }
    std::string t = lower(*target);
    std::vector<PortInfo> list;
    if (t.rfind("tcp:", 0) == 0) {
        if (!searchEthernetPrinter(list)) {
            return std::nullopt;
        }
        return list;
    }
    // Accessory and Bluetooth LE searches find nothing in this build.
    if (t.rfind("bt:", 0) == 0 || t.rfind("usb", 0) == 0 || t.rfind("ble:", 0) == 0) {
        return list;
    }
    return std::nullopt;
}

} // namespace printerport
