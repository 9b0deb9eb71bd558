/*
 * Forwards the walkthrough's calls to the reader manager and the reader facade, and brackets a
 * trial pairing around the merchant's saved reader. beginTrial copies the stored entry aside and
 * resets the saved connection; commitTrial then keeps the new configuration, or endTrial writes
 * the copy back. The inTrial_ flag ties the three together, so ending twice, or ending after a
 * commit, changes nothing.
 */
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/ZUDReaderDefaults.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughReaderLink.h"

namespace payment {

KLVWalkthroughReaderLinkStandard::KLVWalkthroughReaderLinkStandard(
    ZUDReaderManager* manager, KLVPinPlusReader* facade, platform::UserDefaults* defaults,
    platform::NotificationCenter* centre)
    : manager_(manager ? *manager : ZUDReaderManager::sharedInstance()),
      facade_(facade ? facade : &KLVPinPlusReader::sharedInstance()),
      defaults_(defaults ? defaults : ZUDReaderManager::standardEnvironment().defaults),
      centre_(centre ? centre : &platform::NotificationCenter::defaultCenter()) {}

KLVWalkthroughReaderLinkStandard::~KLVWalkthroughReaderLinkStandard() {
    // Destroying the link in the middle of a trial puts the set-aside reader back; after a commit
    // the flag is already off and this does nothing.
    endTrial();
}

unsigned long KLVWalkthroughReaderLinkStandard::supportedReadersMask() {
    return manager_.supportedReadersMask();
}

bool KLVWalkthroughReaderLinkStandard::isBluetoothSupported() {
    return manager_.isBluetoothSupported();
}

bool KLVWalkthroughReaderLinkStandard::isBluetoothPoweredOn() {
    return manager_.isBluetoothPoweredOn();
}

bool KLVWalkthroughReaderLinkStandard::bluetoothReaderIsConnected() {
    return manager_.bluetoothReaderIsConnected();
}

platform::NotificationCenter& KLVWalkthroughReaderLinkStandard::notifications() {
    return *centre_;
}

void KLVWalkthroughReaderLinkStandard::startScanning(unsigned mask,
                                                     KLVBluetoothManager::ReadersCallback update) {
    facade_->startScanningForReadersWithMask(mask, std::move(update));
}

void KLVWalkthroughReaderLinkStandard::stopScanning() {
    facade_->stopScanningForReaders();
}

bool KLVWalkthroughReaderLinkStandard::isScanning() {
    return facade_->isScanningForReaders();
}

void KLVWalkthroughReaderLinkStandard::connect(Reader reader,
                                               KLVBluetoothManager::ConnectCallback update) {
    facade_->connectToReader(std::move(reader), std::move(update));
}

void KLVWalkthroughReaderLinkStandard::disconnect() {
    facade_->disconnectFromReader();
}

// Gives the defaults key under which the merchant's reader is stored, or none without a merchant
// or a defaults store. A key therefore also proves that defaults_ is not null, which beginTrial
// and endTrial rely on when they dereference it.
std::optional<std::string> KLVWalkthroughReaderLinkStandard::savedReaderKey() {
    const auto& merchant = manager_.currentMerchantCode();
    if (!merchant || !defaults_) {
        return std::nullopt;
    }
    return ZUDReaderDefaults::cardReaderDefaultsKeyForMerchantCode(*merchant,
                                                                   manager_.supportedReadersMask());
}

void KLVWalkthroughReaderLinkStandard::beginTrial() {
    // A second begin must not copy the trial's own entry over the one set aside by the first.
    if (inTrial_) {
        return;
    }
    inTrial_ = true;
    // The key is kept rather than worked out again at the end, so the entry goes back where it
    // came from even if the merchant or the mask has changed meanwhile.
    setAsideKey_ = savedReaderKey();
    // Read before the reset below, so the copy holds what was stored before the trial. An absent
    // entry leaves setAside_ empty, which endTrial takes as "remove".
    setAside_ = setAsideKey_ ? defaults_->objectForKey(*setAsideKey_) : std::nullopt;
    manager_.resetSavedReaderConnection();
}

void KLVWalkthroughReaderLinkStandard::useBluetoothLE() {
    // Starts from the manager's present configuration so that its other settings carry over; only
    // the transport type is replaced.
    auto configuration = manager_.readerConfiguration().value_or(KLVPinPlusReaderConfiguration{});
    configuration.setTransportType(KLVTransportTypeBluetooth);
    manager_.setupForReaderConfiguration(configuration);
}

void KLVWalkthroughReaderLinkStandard::redetect(RedetectCompletion completion) {
    // The completion must hold a callable, since it is invoked without a test. The callback's
    // middle argument is dropped.
    manager_.redetectPinPlus(
        [completion = std::move(completion)](bool success, auto, std::optional<platform::Error> e) {
            completion(success, std::move(e));
        });
}

void KLVWalkthroughReaderLinkStandard::sendDisplayText(const std::string& text,
                                                       double displayTimeout) {
    manager_.sendDisplayText(text, displayTimeout, nullptr);
}

void KLVWalkthroughReaderLinkStandard::commitTrial() {
    manager_.setupForReaderConfiguration(manager_.readerConfiguration());
    // With the flag off, a later endTrial, the destructor's included, leaves the committed reader
    // in place.
    inTrial_ = false;
    setAside_.reset();
}

// The trial may have stored its own configuration on the way (the link switch stores what it
// sets): the set-aside entry is written back over it, and the manager reads it again on next use.
void KLVWalkthroughReaderLinkStandard::endTrial() {
    if (!inTrial_) {
        return;
    }
    inTrial_ = false;
    manager_.setReaderConfiguration(std::nullopt);
    if (setAsideKey_) {
        if (setAside_) {
            defaults_->setObject(*setAside_, *setAsideKey_);
        } else {
            // Nothing was stored before the trial, so an entry written during it is removed rather
            // than overwritten.
            defaults_->removeObjectForKey(*setAsideKey_);
        }
    }
    setAside_.reset();
}

} // namespace payment
