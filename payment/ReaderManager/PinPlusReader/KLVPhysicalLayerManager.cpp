/*
 * Supplies what a transport does unless it overrides it: sending, reset, stop and line speed do
 * nothing, and a wake request is answered with failure. One mutex guards the delegate and the idle
 * interval.
 */
#include "payment/ReaderManager/PinPlusReader/KLVPhysicalLayerManager.h"

namespace payment {

void KLVPhysicalLayerManager::setDelegate(std::weak_ptr<KLVPhysicalLayerDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<KLVPhysicalLayerDelegate> KLVPhysicalLayerManager::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void KLVPhysicalLayerManager::setTimeIntervalUntilReset(double seconds) {
    std::lock_guard lock(mutex_);
    timeIntervalUntilReset_ = seconds;
}

double KLVPhysicalLayerManager::timeIntervalUntilReset() const {
    std::lock_guard lock(mutex_);
    return timeIntervalUntilReset_;
}

void KLVPhysicalLayerManager::sendData(const platform::Bytes&) {}

void KLVPhysicalLayerManager::reset() {}

void KLVPhysicalLayerManager::wakeReader(const std::string&) {
    // delegate() has released mutex_ by the time it returns, so the receiver may call back into
    // this object without deadlock, and the shared pointer keeps it alive during the call.
    if (auto receiver = delegate()) {
        receiver->managerDidWakeReader(*this, false);
    }
}

void KLVPhysicalLayerManager::setCommunicationSpeed(unsigned long) {}

double KLVPhysicalLayerManager::timeoutPerByte() const {
    return static_cast<double>(0.05f);
}

void KLVPhysicalLayerManager::stop() {}

} // namespace payment
