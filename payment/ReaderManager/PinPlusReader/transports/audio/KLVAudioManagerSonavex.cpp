/*
 * Carries reader frames over the audio jack through the Sonavex library, and as its observer
 * passes bytes, sent notices and errors on to the link. The library is obtained only once the
 * route is valid: creation tries first, and startAudio tries again while there is none. Each send
 * calls startAudio, which also pushes back the inactivity timer; received data does not.
 * stateMutex_ guards the library pointer, the started flag and the timer, and is not held while
 * the library is called.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManagerSonavex.h"

#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/SonavexDeviceVolume.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

namespace payment {

std::shared_ptr<KLVAudioManagerSonavex> KLVAudioManagerSonavex::sharedManager() {
    static auto manager =
        create(platform::audio::AudioSession::sharedInstance(), &Sonavex::getInstanceWithObserver,
               SonavexDeviceVolume::modelIdentifier());
    return manager;
}

std::shared_ptr<KLVAudioManagerSonavex>
KLVAudioManagerSonavex::create(platform::audio::AudioSession& session, LibraryFactory library,
                               std::string modelIdentifier) {
    auto manager = std::make_shared<KLVAudioManagerSonavex>(session, std::move(library),
                                                            std::move(modelIdentifier));
    // This step needs shared_from_this, which throws until a shared_ptr owns the object, so it
    // cannot move into the constructor.
    manager->initInternal();
    return manager;
}

std::shared_ptr<KLVAudioManagerSonavex>
KLVAudioManagerSonavex::create(platform::audio::AudioSession& session,
                               std::shared_ptr<Sonavex> library, std::string modelIdentifier) {
    return create(
        session,
        [library = std::move(library)](const std::shared_ptr<SonavexObserver>& observer) {
            library->subscribe(observer);
            return library;
        },
        std::move(modelIdentifier));
}

void KLVAudioManagerSonavex::registerWith(KLVTransportRegistry& registry,
                                          std::shared_ptr<KLVAudioManagerSonavex> manager) {
    registry.registerTransport(KLVTransportTypeAudioSonavex,
                               [manager = std::move(manager)] { return manager; });
}

void KLVAudioManagerSonavex::registerSharedTransport() {
    // Registering creates nothing; the shared manager is made at the first lookup.
    KLVTransportRegistry::shared().registerTransport(KLVTransportTypeAudioSonavex,
                                                     [] { return sharedManager(); });
}

KLVAudioManagerSonavex::KLVAudioManagerSonavex(platform::audio::AudioSession& session,
                                               LibraryFactory library, std::string modelIdentifier)
    : KLVAudioManager(session), library_(std::move(library)),
      hardwareVolume_(SonavexDeviceVolume::volumeForModel(modelIdentifier)) {}

KLVAudioManagerSonavex::~KLVAudioManagerSonavex() {
    std::lock_guard lock(stateMutex_);
    if (inactivityTimer_) {
        platform::mainQueue().cancel(*inactivityTimer_);
    }
}

void KLVAudioManagerSonavex::initInternal() {
    // Leaving here keeps sonavex_ null, which is what makes a later startAudio try again.
    if (!hasValidAudioRoute()) {
        return;
    }
    auto self = std::static_pointer_cast<KLVAudioManagerSonavex>(shared_from_this());
    // The factory runs without the lock, so it may read the manager's state without blocking on
    // stateMutex_.
    auto library = library_(self);
    {
        std::lock_guard lock(stateMutex_);
        sonavex_ = std::move(library);
    }
    // The qualified call only sets up route watching. The virtual one would come back here without
    // end if the factory had returned null.
    KLVAudioManager::startAudio();
}

void KLVAudioManagerSonavex::sendData(const platform::Bytes& frame) {
    if (!checkRouteBeforeSending()) {
        return;
    }
    startAudio();
    auto library = sonavex();
    // A missing library is turned into an error result, so it takes the same path as a refused
    // frame: details to the log, a transport failure to the link.
    platform::Result<void> sent =
        library ? library->sendData(frame)
                : platform::Result<void>(platform::Error(
                      kKLVReaderDomainIdentifier, KLVReaderErrorTransportFailure, "no modem"));
    if (!sent) {
        platform::log("KLVAudioManagerSonavex: frame of " + std::to_string(frame.size()) +
                      " bytes not sent: " + sent.error().description);
        didReceiveError(readerError(KLVReaderErrorTransportFailure));
    }
}

void KLVAudioManagerSonavex::startAudio() {
    KLVAudioManager::startAudio();
    // Restarted ahead of the early returns, so a call counts as activity even when the audio is
    // already running.
    restartInactivityTimer();
    auto library = sonavex();
    // With no library yet, this call only tries to obtain one; the flag stays false, so the next
    // call goes on to start its audio.
    if (!library) {
        initInternal();
        return;
    }
    {
        std::lock_guard lock(stateMutex_);
        if (audioSessionStarted_) {
            return;
        }
    }
    // A failed start leaves the flag false, and the next call tries again.
    if (auto started = library->startAudio(); !started) {
        platform::log("KLVAudioManagerSonavex: audio did not start: " +
                      started.error().description);
        return;
    }
    {
        std::lock_guard lock(stateMutex_);
        audioSessionStarted_ = true;
    }
    // Models that work at full volume need no correction; for the others the level is set 0.25 s
    // after the start.
    if (hardwareVolume() != 1.0f) {
        setVolumeLater();
    }
}

void KLVAudioManagerSonavex::restartInactivityTimer() {
    double interval = timeIntervalUntilReset();
    // An interval of zero or less would stop the audio at once, so the default of 60 s takes its
    // place.
    if (interval <= 0) {
        interval = kDefaultInactivity;
    }
    auto weak = std::weak_ptr(std::static_pointer_cast<KLVAudioManagerSonavex>(shared_from_this()));
    std::lock_guard lock(stateMutex_);
    // At most one timer is pending. With 60 s and starts at 0 s and 50 s, the audio stops at 110
    // s; without the cancel, the first timer would stop it at 60 s.
    if (inactivityTimer_) {
        platform::mainQueue().cancel(*inactivityTimer_);
    }
    inactivityTimer_ = platform::mainQueue().after(platform::seconds(interval), [weak] {
        if (auto self = weak.lock()) {
            self->stopAudio();
        }
    });
}

void KLVAudioManagerSonavex::setVolumeLater() {
    platform::mainQueue().after(platform::seconds(kWakeDelay), [weak = weak_from_this()] {
        // Casting an expired pointer gives null, so one check after the cast is enough.
        auto self = std::static_pointer_cast<KLVAudioManagerSonavex>(weak.lock());
        if (self) {
            self->setVolume(self->hardwareVolume());
        }
    });
}

// The base version is not called, so the route stays watched while the audio rests. Clearing the
// flag lets the next send start the modem again.
void KLVAudioManagerSonavex::stopAudio() {
    if (auto library = sonavex()) {
        library->stopAudio();
    }
    std::lock_guard lock(stateMutex_);
    audioSessionStarted_ = false;
    if (inactivityTimer_) {
        platform::mainQueue().cancel(*inactivityTimer_);
        inactivityTimer_.reset();
    }
}

void KLVAudioManagerSonavex::reset() {
    stopAudio();
}

// The level goes to the library, not to the session's output; with no library the request is
// dropped.
void KLVAudioManagerSonavex::setVolume(float volume) {
    if (auto library = sonavex()) {
        library->setVolume(volume);
    }
}

// Fixed at construction from the model identifier; the base returns to this level after a wake
// tone at full volume.
float KLVAudioManagerSonavex::hardwareVolume() const {
    return hardwareVolume_;
}

bool KLVAudioManagerSonavex::audioSessionStarted() const {
    std::lock_guard lock(stateMutex_);
    return audioSessionStarted_;
}

// Hands out a copy of the pointer, so callers can use the library after the lock is released.
std::shared_ptr<Sonavex> KLVAudioManagerSonavex::sonavex() const {
    std::lock_guard lock(stateMutex_);
    return sonavex_;
}

void KLVAudioManagerSonavex::onReceive(const platform::Bytes& data) {
    didReceiveData(data);
}

void KLVAudioManagerSonavex::onMessageSent(const std::string&) {
    didFinishSending();
}

// Whatever code the library gives, the link sees a speed or decoding error; only userInfo is
// carried over from the original.
void KLVAudioManagerSonavex::onError(const platform::Error& error) {
    auto reported = readerError(KLVReaderErrorAudioSpeedOrDecoding);
    reported.userInfo = error.userInfo;
    didReceiveError(reported);
}

} // namespace payment
