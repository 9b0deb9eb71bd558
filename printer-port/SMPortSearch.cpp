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
    bool bleDone = false;
    std::vector<PortInfo> ble;
};

std::vector<PortInfo> searchBLE() {
    return BLEPort::create()->searchPrinter().value_or(std::vector<PortInfo>{});
}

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
    std::thread([result] {
        std::vector<PortInfo> found = searchBLE();
        std::lock_guard lock(result->mutex);
        result->ble = std::move(found);
        result->bleDone = true;
        result->finished.notify_all();
    }).detach();
    std::unique_lock lock(result->mutex);
    result->finished.wait_for(lock, std::chrono::seconds(10),
                              [&] { return result->done && result->bleDone; });
    // Bluetooth and USB printers are not searched in this build.
    std::vector<PortInfo> all = result->done ? result->ethernet : std::vector<PortInfo>{};
    if (result->bleDone) {
        all.insert(all.end(), result->ble.begin(), result->ble.end());
    }
    return all;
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
    if (t.rfind("ble:", 0) == 0) {
        return searchBLE();
    }
    // Accessory searches find nothing in this build.
    if (t.rfind("bt:", 0) == 0 || t.rfind("usb", 0) == 0) {
        return list;
    }
    return std::nullopt;
}

} // namespace printerport
