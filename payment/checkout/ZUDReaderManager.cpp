/*
 * Creates the reader manager, hooks it up to the reader-mask notification and undoes its
 * registrations when it is destroyed. Instances come from create, which builds the object first
 * and registers the observer second; sharedInstance does the same once with the process's
 * singletons.
 */
#include "payment/checkout/ZUDReaderManager.h"

#include "payment/webservice/NRVCashierUserDefaults.h"

namespace payment {

ZUDReaderManager::Environment ZUDReaderManager::standardEnvironment() {
    Environment environment;
    environment.pinPlusReader = &KLVPinPlusReader::sharedInstance();
    // Shared ownership, unlike the raw pointers around it, which the manager does not own.
    // shared_from_this needs the device to be held by a shared_ptr already.
    environment.audioReader = AudioSmartCardReader::sharedDevice().shared_from_this();
    environment.defaults = &platform::UserDefaults::standardUserDefaults();
    environment.notifications = &platform::NotificationCenter::defaultCenter();
    environment.audioSession = &platform::audio::AudioSession::sharedInstance();
    return environment;
}

ZUDReaderManager& ZUDReaderManager::sharedInstance() {
    // Lives for the process: observers and the audio reader's relay may still reach it late.
    static const std::shared_ptr<ZUDReaderManager> instance = create(standardEnvironment());
    return *instance;
}

std::shared_ptr<ZUDReaderManager> ZUDReaderManager::create(Environment environment) {
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<ZUDReaderManager> manager(new ZUDReaderManager(std::move(environment)));
    // Cannot move into the constructor: weak_from_this is empty until a shared_ptr owns the
    // object, and the observer would then never reach the manager.
    manager->startObservingReaderMask();
    return manager;
}

ZUDReaderManager::ZUDReaderManager(Environment environment)
    : environment_(std::move(environment)) {}

ZUDReaderManager::~ZUDReaderManager() {
    if (auto* const centre = environment_.notifications) {
        for (const auto id :
             {readerMaskObserver_, bluetoothConnectObserver_, bluetoothDisconnectObserver_}) {
            // An id of 0 marks an observer that was never registered.
            if (id != 0) {
                centre->removeObserver(id);
            }
        }
    }
    if (routeObserver_ && environment_.audioSession) {
        environment_.audioSession->removeRouteObserver(*routeObserver_);
    }
    // The delegate is cleared only if it is still this manager's own, so one set by someone else
    // in the meantime is kept.
    if (audioReaderDelegate_ && environment_.audioReader &&
        environment_.audioReader->delegate() == audioReaderDelegate_) {
        environment_.audioReader->setDelegate(nullptr);
    }
}

void ZUDReaderManager::startObservingReaderMask() {
    if (!environment_.notifications) {
        return;
    }
    // A strong pointer in the callback would let the notification centre keep the manager alive,
    // and the destructor that removes the observer would not run.
    const std::weak_ptr<ZUDReaderManager> weak = weak_from_this();
    readerMaskObserver_ = environment_.notifications->addObserver(
        kZUDReaderManagerNotificationNameWebServiceDidChangeReaderMask,
        [weak](const platform::Notification& notification) {
            if (const auto manager = weak.lock()) {
                manager->webServiceDidChangeReaderMask(notification);
            }
        });
}

} // namespace payment
