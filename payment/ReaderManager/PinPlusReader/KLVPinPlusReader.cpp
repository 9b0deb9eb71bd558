/*
 * Forwards reader calls to two places: commands, resets, wake-ups and firmware updates go to the
 * link given at construction, while Bluetooth calls go to the process-wide Bluetooth manager,
 * whichever link the facade has. Setting a configuration stores it here and then switches the
 * link's transport to match; the stored copy is later attached to the statistics when they are
 * taken. mutex_ guards just the configuration and the idle timer switch, and it is released before
 * the link or the updater is called.
 */
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"

#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManager.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManagerPPCom.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManagerSonavex.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"

#include <algorithm>

namespace payment {

KLVPinPlusReader& KLVPinPlusReader::sharedInstance() {
    // A Bluetooth LE or audio-jack configuration must find its transport in the shared registry.
    static const bool transportsRegistered = [] {
        KLVBluetoothManager::registerTransport(KLVTransportRegistry::shared());
        KLVAudioManagerPPCom::registerSharedTransport();
        KLVAudioManagerSonavex::registerSharedTransport();
        // The value only gives the static something to hold. Its initialiser runs once, even when
        // several threads make the first call together, and it finishes before the facade below is
        // created.
        return true;
    }();
    (void)transportsRegistered;
    // The statistics live for the process, so the facade only borrows them.
    static KLVPinPlusReader* reader =
        new KLVPinPlusReader(KLVCommandManager::sharedManager(),
                             std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager>(
                                 std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager>{},
                                 &KLVPinPlusReaderQualityIndicatorManager::sharedManager()),
                             nullptr);
    // The facade is never deleted, so the reference stays usable until the process ends, even
    // while other statics are being destroyed. The statistics pointer is built on an empty owner
    // and therefore counts and deletes nothing.
    return *reader;
}

std::unique_ptr<KLVPinPlusReader>
KLVPinPlusReader::create(std::shared_ptr<KLVCommandManager> link,
                         std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics,
                         platform::audio::AudioSession* audioSession) {
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<KLVPinPlusReader>(
        new KLVPinPlusReader(std::move(link), std::move(statistics), audioSession));
}

KLVPinPlusReader::KLVPinPlusReader(
    std::shared_ptr<KLVCommandManager> link,
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics,
    platform::audio::AudioSession* audioSession)
    : link_(std::move(link)), statistics_(std::move(statistics)), audioSession_(audioSession) {
    // The link must not be null, as it is used at once. The member is used here because the
    // parameter has a similar name but has already been moved from.
    link_->setTransportType(KLVTransportTypeNone);
}

void KLVPinPlusReader::sendCommandWithPayload(std::shared_ptr<KLVCommandPayload> payload,
                                              double timeout, Completion completion) {
    // The facade neither keeps nor calls the completion; when it runs, and on which thread, is up
    // to the link.
    link_->sendCommandWithPayload(std::move(payload), timeout, std::move(completion));
}

void KLVPinPlusReader::sendCommandWithData(const platform::Bytes& data, double timeout,
                                           Completion completion) {
    link_->sendCommandWithData(data, timeout, std::move(completion));
}

void KLVPinPlusReader::resetReader() {
    link_->resetCommandManager();
}

void KLVPinPlusReader::setBundleContainingReaderResources(
    std::shared_ptr<platform::Bundle> bundle) {
    link_->setBundleContainingReaderResources(std::move(bundle));
}

void KLVPinPlusReader::wakeReader(const std::string& identifier,
                                  KLVCommandManager::WakeCallback callback) {
    link_->wakeReader(identifier, std::move(callback));
}

std::optional<KLVPinPlusReaderConfiguration> KLVPinPlusReader::readerConfiguration() const {
    // The caller gets a copy made under the lock, so a later setReaderConfiguration does not
    // change what it holds.
    std::lock_guard lock(mutex_);
    return configuration_;
}

void KLVPinPlusReader::setReaderConfiguration(
    std::optional<KLVPinPlusReaderConfiguration> configuration) {
    // The transport type and divider are read out first, because the configuration is moved into
    // the member below.
    int64_t transportType = configuration ? configuration->transportType() : KLVTransportTypeNone;
    // A divider below zero is no line speed at all; it must not wrap to a huge one.
    int64_t divider = configuration ? std::max<int64_t>(configuration->sendDivider(), 0) : 0;
    {
        std::lock_guard lock(mutex_);
        configuration_ = std::move(configuration);
    }
    // Called after the lock is released: switching fails the pending command, and a completion
    // that asks for readerConfiguration on this thread would otherwise deadlock on mutex_.
    link_->switchTransport(transportType, static_cast<unsigned long>(divider));
}

void KLVPinPlusReader::setUnsolicitedMessageCallback(
    KLVCommandManager::UnsolicitedMessageCallback callback) {
    link_->setUnsolicitedMessageCallback(std::move(callback));
}

void KLVPinPlusReader::setIncreasesSeqCounter(bool increases) {
    link_->setIncreasesSeqCounter(increases);
}

Json KLVPinPlusReader::getAndResetConnectionQualityIndicatorDict() {
    // Works on a copy, so mutex_ is not held while the statistics are called. The configuration is
    // handed over before the dictionary is taken, so that the result describes the one in use;
    // without a configuration, an earlier one is replaced by none.
    auto configuration = readerConfiguration();
    statistics_->setReaderConfiguration(
        configuration ? std::optional<Json>(configuration->dictionaryRepresentation())
                      : std::nullopt);
    return statistics_->takeDictionaryRepresentation();
}

bool KLVPinPlusReader::hasValidAudioRoute() {
    return KLVAudioManager::hasValidAudioRoute(
        audioSession_ ? *audioSession_ : platform::audio::AudioSession::sharedInstance());
}

bool KLVPinPlusReader::isBluetoothSupportedInState(platform::bluetooth::PowerState state) {
    using platform::bluetooth::PowerState;
    // Just these two states rule Bluetooth out. A radio that is merely not powered on still counts
    // as supported, which lets a caller tell the two situations apart with
    // isBluetoothPoweredOnInState.
    return state != PowerState::Unsupported && state != PowerState::Unauthorized;
}

bool KLVPinPlusReader::isBluetoothPoweredOnInState(platform::bluetooth::PowerState state) {
    return isBluetoothSupportedInState(state) &&
           state == platform::bluetooth::PowerState::PoweredOn;
}

bool KLVPinPlusReader::isBluetoothSupported() const {
    // The state is asked for at each call and not kept here, so the answer can change between
    // calls.
    return isBluetoothSupportedInState(KLVBluetoothManager::sharedManager()->centralState());
}

bool KLVPinPlusReader::isBluetoothPoweredOn() const {
    return isBluetoothPoweredOnInState(KLVBluetoothManager::sharedManager()->centralState());
}

bool KLVPinPlusReader::hasValidReaderConnection() const {
    return KLVBluetoothManager::sharedManager()->hasValidReaderConnection();
}

void KLVPinPlusReader::startScanningForReadersWithMask(
    unsigned mask, KLVBluetoothManager::ReadersCallback updateBlock) {
    KLVBluetoothManager::sharedManager()->startScanningForReadersWithMask(mask,
                                                                          std::move(updateBlock));
}

void KLVPinPlusReader::stopScanningForReaders() {
    KLVBluetoothManager::sharedManager()->stopScanningForReaders();
}

bool KLVPinPlusReader::isScanningForReaders() const {
    return KLVBluetoothManager::sharedManager()->isScanningForReaders();
}

std::vector<KLVPinPlusReader::BluetoothReader> KLVPinPlusReader::discoveredReaders() const {
    return KLVBluetoothManager::sharedManager()->discoveredReaders();
}

void KLVPinPlusReader::connectToReader(BluetoothReader reader,
                                       KLVBluetoothManager::ConnectCallback updateBlock) {
    KLVBluetoothManager::sharedManager()->connectToReader(std::move(reader),
                                                          std::move(updateBlock));
}

bool KLVPinPlusReader::connectToRetrievedReader(BluetoothReader reader) {
    // The result is the manager's own answer; unlike connectToReader, this call takes no callback
    // for later updates.
    return KLVBluetoothManager::sharedManager()->connectToRetrievedReader(std::move(reader));
}

void KLVPinPlusReader::disconnectFromReader() {
    KLVBluetoothManager::sharedManager()->disconnectFromReader();
}

bool KLVPinPlusReader::changeBTMode() {
    return KLVBluetoothManager::sharedManager()->changeBTMode();
}

KLVPinPlusReader::BluetoothReader KLVPinPlusReader::currentBluetoothReader() const {
    return KLVBluetoothManager::sharedManager()->currentBluetoothReader();
}

void KLVPinPlusReader::updateFirmwareWithSignature(platform::Bytes signature,
                                                   platform::Bytes firmware,
                                                   KLVFirmwareUpdate::UpdateBlock updateBlock,
                                                   KLVFirmwareUpdate::Completion completion) {
    // The switch is copied under the lock and the update starts outside it, so the updater may
    // call back into the facade. An update keeps the switch it started with. The signature and
    // image are passed on unchecked, which leaves the refusal of empty ones to KLVFirmwareUpdate.
    KLVFirmwareUpdate::IdleTimerSwitch idleTimer;
    {
        std::lock_guard lock(mutex_);
        idleTimer = idleTimer_;
    }
    KLVFirmwareUpdate::start(link_, std::move(signature), std::move(firmware),
                             std::move(updateBlock), std::move(completion), std::move(idleTimer));
}

void KLVPinPlusReader::setIdleTimerSwitch(KLVFirmwareUpdate::IdleTimerSwitch idleTimer) {
    std::lock_guard lock(mutex_);
    // Takes effect with the next update; an empty function removes the switch.
    idleTimer_ = std::move(idleTimer);
}

} // namespace payment
