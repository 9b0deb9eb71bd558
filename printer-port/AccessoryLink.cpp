/*
 * Finds a connected printer accessory and carries bytes over a session with it. The accessory that
 * chooseAccessory picks, or null, goes to AccessoryLink::open; from then on the link holds both
 * the accessory and its session until close. write and read make one pass each, so longer
 * transfers need repeated calls. Their results keep two cases apart: 0 or empty bytes mean no
 * progress within the wait, while -1 or none means that the link cannot be used.
 */
#include "printer-port/AccessoryLink.h"

#include "printer-port/AccessoryPrinters.h"
#include "printer-port/PortParameters.h"
#include "printer-port/Util.h"

#include <algorithm>
#include <cctype>
#include <thread>

namespace printerport {

namespace {

using platform::accessory::Accessory;

constexpr size_t kChunk = 128;

bool offersPrinterProtocol(const Accessory& a) {
    const auto& protocols = a.protocolStrings();
    return std::find(protocols.begin(), protocols.end(), printerAccessoryProtocol) !=
           protocols.end();
}

bool matchesTarget(const Accessory& a, const std::string& target, bool matchMac) {
    if (a.name() == target) {
        return true;
    }
    if (!matchMac) {
        return false;
    }
    std::string mac = Util::getMACAddressFromString(target);
    // The whole target has to be the address found in it; a longer name that merely contains one
    // does not count as a MAC address.
    if (mac.empty() || mac != target) {
        return false;
    }
    std::string own = macAddressOf(a);
    return !own.empty() && equalsIgnoringCase(own, mac);
}

platform::Duration duration(double seconds) {
    return platform::seconds(std::max(seconds, 0.0));
}

} // namespace

std::string macAddressOf(const Accessory& accessory) {
    if (Util::isSet()) {
        // No address becomes an empty string, which matchesTarget treats as no match.
        return Util::getMACAddressFromSpecifiedMethod(accessory).value_or("");
    }
    return Util::getMACAddressFromString(accessory.description());
}

std::shared_ptr<Accessory> chooseAccessory(const AccessoryChoice& choice) {
    for (const auto& a : accessories().connectedAccessories()) {
        using Models = AccessoryChoice::Models;
        // Only a search for USB models upper-cases the model number first; the other searches test
        // it as reported.
        bool usb = Util::isUsbDevice(choice.models == Models::Usb ? upperCased(a->modelNumber())
                                                                  : a->modelNumber());
        if ((choice.models == Models::Usb && !usb) || (choice.models == Models::NotUsb && usb)) {
            continue;
        }
        // An empty target counts like none, so the first accessory that passes the remaining
        // checks is taken.
        bool targeted = choice.target && !choice.target->empty();
        if (targeted && !matchesTarget(*a, *choice.target, choice.matchMac)) {
            continue;
        }
        if (equalsIgnoringCase(a->manufacturer(), printerManufacturer) &&
            offersPrinterProtocol(*a)) {
            return a;
        }
    }
    return nullptr;
}

bool AccessoryLink::open(const std::shared_ptr<Accessory>& accessory) {
    // Closing first means that a failed open leaves the link closed, not on the previous
    // accessory.
    close();
    if (!accessory) {
        return false;
    }
    session_ = accessory->openSession(printerAccessoryProtocol);
    if (!session_) {
        return false;
    }
    // Stored only once the session exists, so isConnected stays false after a failed open.
    accessory_ = accessory;
    return true;
}

void AccessoryLink::close() {
    // The session goes before the reference to the accessory it was opened on.
    session_.reset();
    accessory_.reset();
}

bool AccessoryLink::isConnected() const {
    return accessory_ && accessory_->isConnected();
}

int32_t AccessoryLink::write(const platform::Bytes& data, double spaceWait) {
    if (!session_) {
        return -1;
    }
    auto& out = session_->outputStream();
    if (!out.hasSpaceAvailable() && !out.waitForSpace(duration(spaceWait))) {
        return 0;
    }
    size_t total = 0;
    while (total < data.size()) {
        if (!isConnected()) {
            return -1;
        }
        ssize_t n = out.write(data.data() + total, data.size() - total);
        if (n < 0) {
            return -1;
        }
        total += size_t(n);
        // A full stream ends the pass early, so the count returned may be smaller than the data
        // and the caller has to send the rest.
        if (!out.hasSpaceAvailable()) {
            break;
        }
    }
    return int32_t(total);
}

std::optional<platform::Bytes> AccessoryLink::read(uint32_t maximum, double bytesWait,
                                                   bool checkConnectedFirst) {
    if (!session_ || (checkConnectedFirst && !isConnected())) {
        return std::nullopt;
    }
    auto& in = session_->inputStream();
    // The wait's own result is not needed: if nothing came, the loop below does not run and the
    // result is empty, not none.
    if (!in.hasBytesAvailable()) {
        in.waitForBytes(duration(bytesWait));
    }
    platform::Bytes result;
    while (result.size() < maximum && in.hasBytesAvailable()) {
        // Checked even when the caller skipped the first connection check. A loss here discards
        // the bytes gathered in this call.
        if (!isConnected()) {
            return std::nullopt;
        }
        uint8_t chunk[kChunk];
        // Never asks for more than is still wanted: a maximum of 300 is read in pieces of at most
        // 128, 128 and 44 when each piece comes full.
        ssize_t n = in.read(chunk, std::min<size_t>(maximum - result.size(), kChunk));
        if (n < 0) {
            return std::nullopt;
        }
        result.insert(result.end(), chunk, chunk + n);
    }
    return result;
}

void AccessoryLink::waitForEvents(double seconds) {
    if (!session_) {
        // Without a session the time is still spent, so that a polling caller keeps its pace.
        std::this_thread::sleep_for(duration(seconds));
        return;
    }
    session_->inputStream().waitForHangUp(duration(seconds));
}

} // namespace printerport
