/*
 * Puts one Bluetooth central behind a small interface: requests go out to it, and its delegate
 * callbacks come back as notifications and completions. Completions are filed per peripheral, and
 * the callback that ends an attempt takes the whole list and runs it. There is one discovery
 * handler at a time, replaced by the next scan. The maps and the handler have no lock, so requests
 * belong on the queue given to create.
 */
#include "app/escpos-printer/BluetoothCentralHelper.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"

#include <mutex>

using platform::bluetooth::PowerState;

std::shared_ptr<BluetoothCentralHelper> BluetoothCentralHelper::sharedInstance() {
    static std::mutex mutex;
    static std::shared_ptr<BluetoothCentralHelper> shared;
    // The lock covers the creation and the copy of the pointer, not later use of the helper.
    std::lock_guard lock(mutex);
    if (!shared) {
        shared = create(platform::mainQueue(), platform::NotificationCenter::defaultCenter());
    }
    return shared;
}

// The central takes the helper as its delegate, so the helper must already be owned by a shared
// pointer when the central is made. The private constructor rules out make_shared.
std::shared_ptr<BluetoothCentralHelper>
BluetoothCentralHelper::create(platform::Queue& queue, platform::NotificationCenter& center) {
    std::shared_ptr<BluetoothCentralHelper> helper(new BluetoothCentralHelper(center));
    helper->central_ = platform::bluetooth::Central::create(queue, helper);
    return helper;
}

void BluetoothCentralHelper::scanForPeripherals(const std::vector<std::string>& services,
                                                DiscoveryHandler handler) {
    // Set before the scan starts, so the first peripheral found already has a handler. With
    // duplicates allowed, the handler must cope with hearing of the same peripheral again and
    // again.
    discovery_ = std::move(handler);
    central_->scanForPeripherals(services, {.allowDuplicates = true});
}

void BluetoothCentralHelper::stopScan() {
    // Cleared first, so a discovery that still arrives is dropped in centralDidDiscover.
    discovery_ = {};
    central_->stopScan();
}

void BluetoothCentralHelper::connect(const PeripheralPtr& peripheral, Completion done) {
    if (done) {
        // Two calls for one peripheral before it answers file two completions, and the first
        // outcome runs both in order. A completion gets only the peripheral, so it must look at
        // the state to tell success from failure.
        connecting_[peripheral].push_back(std::move(done));
    }
    central_->connect(peripheral);
}

void BluetoothCentralHelper::disconnect(const PeripheralPtr& peripheral, Completion done) {
    // Nothing is left to cancel here, so the completion runs at once, before disconnect returns.
    if (peripheral->state() == platform::bluetooth::Peripheral::State::Disconnected) {
        if (done) {
            done(peripheral);
        }
        return;
    }
    if (done) {
        disconnecting_[peripheral].push_back(std::move(done));
    }
    central_->cancelConnection(peripheral);
}

void BluetoothCentralHelper::finish(std::map<PeripheralPtr, std::vector<Completion>>& pending,
                                    const PeripheralPtr& peripheral) {
    auto it = pending.find(peripheral);
    if (it == pending.end()) {
        return;
    }
    // The list is moved out and its entry erased before anything runs, because a completion may
    // ask for the same peripheral again. Its new completion then starts a fresh list instead of
    // growing the one being walked.
    auto completions = std::move(it->second);
    pending.erase(it);
    for (auto& done : completions) {
        done(peripheral);
    }
}

void BluetoothCentralHelper::postAbout(const char* name, const PeripheralPtr& peripheral) {
    platform::Notification n{name, this, {}};
    n.userInfo[kPeripheralKey] = peripheral;
    center_.post(n);
}

void BluetoothCentralHelper::centralDidUpdateState(platform::bluetooth::Central&,
                                                   PowerState state) {
    if (state == PowerState::PoweredOn) {
        center_.post(kPoweredOnNotification);
    } else if (state == PowerState::PoweredOff) {
        // Pending connections ended with the radio; their owners hear of it here.
        connecting_.clear();
        center_.post(kPoweredOffNotification);
    }
}

void BluetoothCentralHelper::centralDidDiscover(platform::bluetooth::Central&,
                                                const PeripheralPtr& peripheral,
                                                const platform::bluetooth::Advertisement&) {
    if (discovery_) {
        discovery_(peripheral);
    }
}

void BluetoothCentralHelper::centralDidConnect(platform::bluetooth::Central&,
                                               const PeripheralPtr& peripheral) {
    // Observers hear of the connection before the completions run.
    postAbout(kPeripheralConnectedNotification, peripheral);
    finish(connecting_, peripheral);
}

void BluetoothCentralHelper::centralDidFailToConnect(platform::bluetooth::Central&,
                                                     const PeripheralPtr& peripheral,
                                                     const platform::Error& error) {
    platform::log("the Bluetooth printer did not connect: " +
                  platform::escapedForConsole(error.description));
    // A failed attempt posts no notification; apart from the log, only the completions tell of it.
    finish(connecting_, peripheral);
}

void BluetoothCentralHelper::centralDidDisconnect(platform::bluetooth::Central&,
                                                  const PeripheralPtr& peripheral,
                                                  const std::optional<platform::Error>&) {
    postAbout(kPeripheralDisconnectedNotification, peripheral);
    // A disconnection nobody asked for has no entry here, so the notification alone reports it.
    finish(disconnecting_, peripheral);
}
