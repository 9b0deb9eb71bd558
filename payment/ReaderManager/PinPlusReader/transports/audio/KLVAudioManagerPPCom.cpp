/*
 * Carries reader frames over the audio jack through the Manchester modem service. The factory
 * starts audio only after construction, because the base's route observer needs a weak pointer to
 * a manager that is already shared. A frame goes out after a route check, and the service's
 * callback comes back as either a sent notice or received bytes. Line speed is the hardware sample
 * rate over a divider, 8 at the start.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManagerPPCom.h"

#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "platform/foundation/Log.h"

namespace payment {

std::shared_ptr<KLVAudioManagerPPCom> KLVAudioManagerPPCom::sharedManager() {
    // The function-local static is built once, on the first call, even if several threads arrive
    // together.
    static auto manager = create(platform::audio::AudioSession::sharedInstance(),
                                 KLVManchesterCommunicationService::sharedService());
    return manager;
}

std::shared_ptr<KLVAudioManagerPPCom>
KLVAudioManagerPPCom::create(platform::audio::AudioSession& session,
                             std::shared_ptr<KLVManchesterCommunicationService> service) {
    auto manager = std::make_shared<KLVAudioManagerPPCom>(session, std::move(service));
    manager->startAudio();
    return manager;
}

void KLVAudioManagerPPCom::registerWith(KLVTransportRegistry& registry,
                                        std::shared_ptr<KLVAudioManagerPPCom> manager) {
    // The closure owns the manager, which thus lives as long as the registration, and each lookup
    // returns the same object.
    registry.registerTransport(KLVTransportTypeAudioPPCom,
                               [manager = std::move(manager)] { return manager; });
}

void KLVAudioManagerPPCom::registerSharedTransport() {
    KLVTransportRegistry::shared().registerTransport(KLVTransportTypeAudioPPCom,
                                                     [] { return sharedManager(); });
}

KLVAudioManagerPPCom::KLVAudioManagerPPCom(
    platform::audio::AudioSession& session,
    std::shared_ptr<KLVManchesterCommunicationService> service)
    : KLVAudioManager(session), service_(std::move(service)) {
    // At a sample rate of 44100 Hz this makes 5512.5 Hz.
    service_->setSendFrequency(service_->getHardwareSampleRate() * 0.125f);
}

void KLVAudioManagerPPCom::startAudio() {
    KLVAudioManager::startAudio();
    // The modem is started even if the base found no valid route, since sendData checks the route
    // for each frame. A failed start is logged and not reported to the link.
    if (auto started = service_->startAudio(); !started) {
        platform::log("KLVAudioManagerPPCom: audio did not start: " + started.error().description);
    }
}

void KLVAudioManagerPPCom::stopAudio() {
    KLVAudioManager::stopAudio();
    service_->stopAudio();
}

void KLVAudioManagerPPCom::reset() {
    stopAudio();
}

void KLVAudioManagerPPCom::sendData(const platform::Bytes& frame) {
    if (!checkRouteBeforeSending()) {
        return;
    }
    auto sent = service_->sendData(
        frame, [weak = std::weak_ptr(std::static_pointer_cast<KLVAudioManagerPPCom>(
                    shared_from_this()))](const auto& message, bool, bool sent) {
            // The callback's own sent flag says what kind of event came; the outer result only
            // says whether the service accepted the frame.
            if (auto self = weak.lock()) {
                self->modemEvent(message, sent);
            }
        });
    if (!sent) {
        platform::log("KLVAudioManagerPPCom: the modem refused a frame of " +
                      std::to_string(frame.size()) + " bytes");
        didReceiveError(readerError(KLVReaderErrorTransportFailure));
    }
}

void KLVAudioManagerPPCom::modemEvent(const std::optional<platform::Bytes>& message, bool sent) {
    // A sent notice wins over any message that comes with it; an event with neither is ignored.
    if (sent) {
        didFinishSending();
    } else if (message) {
        didReceiveData(*message);
    }
}

void KLVAudioManagerPPCom::setCommunicationSpeed(unsigned long divider) {
    // Dividers outside 3 to 99 leave the speed as it was, which also keeps zero out of the
    // division. At 44100 Hz the limits are 14700 Hz and about 445 Hz.
    if (divider < kFastestDivider || divider > kSlowestDivider) {
        return;
    }
    service_->setSendFrequency(service_->getHardwareSampleRate() / static_cast<float>(divider));
}

void KLVAudioManagerPPCom::setVolume(float volume) {
    auto& output = session().outputVolume();
    // The output is written only when the level really changes.
    if (output.volume() != volume) {
        output.setVolume(volume);
    }
}

// Full volume is also the working level here, so the restore after a wake tone asks for 1.0 again.
float KLVAudioManagerPPCom::hardwareVolume() const {
    return 1.0f;
}

} // namespace payment
