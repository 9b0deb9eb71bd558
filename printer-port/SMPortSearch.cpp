/*
 * Finds printers over Ethernet, external accessories (Bluetooth and USB) and BLE. The search
 * without a target runs three detached threads that fill one shared result, waits for them for a
 * limited time and joins their lists. The search with a target picks one kind of search by the
 * target's prefix and runs it on the caller's thread.
 */
#include "printer-port/AccessoryLink.h"
#include "printer-port/AccessoryPrinters.h"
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
    // The character is taken as unsigned because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// What the background search hands back; it outlives a caller that stopped waiting, so late
// results are dropped safely.
struct SearchResult {
    std::mutex mutex;
    std::condition_variable finished;
    // One count for each thread that searchPrinter starts. Both numbers must change together, or
    // the wait ends too early or runs to its limit.
    int running = 3;
    std::vector<PortInfo> ethernet;
    std::vector<PortInfo> bluetooth;
    std::vector<PortInfo> usb;
    std::vector<PortInfo> ble;
};

std::vector<PortInfo> searchBLE() {
    // A BLE search that yields no value becomes an empty list, so callers can't tell it from one
    // that found nothing.
    return BLEPort::create()->searchPrinter().value_or(std::vector<PortInfo>{});
}

} // namespace

// Takes the first broadcast address, or 0 when there is none.
uint32_t SMPort::wifiBroadcastAddress() {
    std::vector<uint32_t> addresses = broadcastAddresses();
    return addresses.empty() ? 0 : addresses.front();
}

bool SMPort::searchEthernetPrinter(std::vector<PortInfo>& list) {
    return searchEthernet(list, broadcastAddresses());
}

// Appends to the list and returns false only for a null list; finding no printer still returns
// true.
bool SMPort::searchExternalAccessoryPrinter(std::vector<PortInfo>* list, int32_t interfaceType) {
    if (!list) {
        return false;
    }
    for (const auto& accessory : accessories().connectedAccessories()) {
        if (!equalsIgnoringCase(accessory->manufacturer(), printerManufacturer)) {
            continue;
        }
        std::string model = accessory->modelNumber();
        bool usb = Util::isUsbDevice(upperCased(model));
        // Keeps an accessory only if its kind, judged by model number, matches the requested
        // interface. A type other than USB or Bluetooth matches nothing.
        if ((interfaceType == InterfaceUSB) != usb ||
            (interfaceType != InterfaceUSB && interfaceType != InterfaceBluetooth)) {
            continue;
        }
        // Stays empty for a USB accessory unless Util::isSet() selects the specified method.
        std::string mac;
        if (Util::isSet()) {
            mac = Util::getMACAddressFromSpecifiedMethod(*accessory).value_or("");
        } else if (interfaceType == InterfaceBluetooth) {
            mac = Util::getMACAddressFromString(accessory->description());
        }
        std::string prefix = interfaceType == InterfaceUSB ? "USB" : "BT";
        list->emplace_back(prefix + ":" + accessory->name(), mac, model);
    }
    return true;
}

std::vector<PortInfo> SMPort::searchPrinter() {
    auto result = std::make_shared<SearchResult>();
    auto finish = [result](std::vector<PortInfo> SearchResult::*list, std::vector<PortInfo> found) {
        // The list and the count change under one mutex, so a waiter that reads a count of 0 also
        // sees the full lists.
        std::lock_guard lock(result->mutex);
        (*result).*list = std::move(found);
        --result->running;
        result->finished.notify_all();
    };
    std::thread([finish] {
        std::vector<PortInfo> found;
        searchEthernetPrinter(found);
        finish(&SearchResult::ethernet, std::move(found));
    }).detach();
    std::thread([result, finish] {
        std::vector<PortInfo> bluetooth;
        std::vector<PortInfo> usb;
        searchExternalAccessoryPrinter(&bluetooth, InterfaceBluetooth);
        searchExternalAccessoryPrinter(&usb, InterfaceUSB);
        {
            // This thread fills two lists but counts once, so the USB list must be stored before
            // finish lowers the count. Otherwise the waiter could return without it.
            std::lock_guard lock(result->mutex);
            result->usb = std::move(usb);
        }
        finish(&SearchResult::bluetooth, std::move(bluetooth));
    }).detach();
    std::thread([finish] { finish(&SearchResult::ble, searchBLE()); }).detach();
    std::unique_lock lock(result->mutex);
    // The wait releases the mutex while blocked and holds it again on return, so a late thread
    // can't change the lists while they are copied.
    result->finished.wait_for(lock, std::chrono::seconds(10), [&] { return result->running == 0; });
    // A search still running when the wait ends is dropped; its late results go nowhere.
    std::vector<PortInfo> all = result->ethernet;
    all.insert(all.end(), result->bluetooth.begin(), result->bluetooth.end());
    all.insert(all.end(), result->usb.begin(), result->usb.end());
    all.insert(all.end(), result->ble.begin(), result->ble.end());
    return all;
}

// Gives nullopt for a missing target, an unknown prefix or a failed Ethernet search. Only the
// prefix counts, in either case: "TCP:" and "tcp:" do the same, and the text after it doesn't
// narrow the search.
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
    // The USB test has no colon, so "usb:" matches and so does a longer word that starts with
    // "usb".
    if (t.rfind("bt:", 0) == 0 || t.rfind("usb", 0) == 0) {
        searchExternalAccessoryPrinter(&list,
                                       t.rfind("bt:", 0) == 0 ? InterfaceBluetooth : InterfaceUSB);
        return list;
    }
    return std::nullopt;
}

} // namespace printerport
