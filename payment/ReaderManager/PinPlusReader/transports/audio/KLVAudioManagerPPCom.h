#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVTransportRegistry.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManager.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterCommunicationService.h"

#include <memory>

namespace payment {

// The audio-jack transport through the Manchester modem (transport type 2).
class KLVAudioManagerPPCom final : public KLVAudioManager {
public:
    // The line speeds the modem takes, as dividers of the sample rate.
    static constexpr unsigned long kSlowestDivider = 99;
    static constexpr unsigned long kFastestDivider = 3;

    static std::shared_ptr<KLVAudioManagerPPCom> sharedManager();
    // A transport on its own modem (tests, tools).
    static std::shared_ptr<KLVAudioManagerPPCom>
    create(platform::audio::AudioSession& session,
           std::shared_ptr<KLVManchesterCommunicationService> service);
    // Makes the transport serve type 2 in the registry.
    static void registerWith(KLVTransportRegistry& registry,
                             std::shared_ptr<KLVAudioManagerPPCom> manager);
    // The shared registry gets the shared transport, made when the link first asks for it.
    static void registerSharedTransport();

    void startAudio() override;
    void stopAudio() override;
    void reset() override;
    // Frames that cannot be carried are refused with error 19 and never transmitted: with no
    // valid audio route, or too long for the modem.
    void sendData(const platform::Bytes& frame) override;
    bool takesCommunicationSpeed() const override { return true; }
    void setCommunicationSpeed(unsigned long divider) override;

    void setVolume(float volume) override;
    float hardwareVolume() const override;

    KLVManchesterCommunicationService& service() { return *service_; }

    KLVAudioManagerPPCom(platform::audio::AudioSession& session,
                         std::shared_ptr<KLVManchesterCommunicationService> service);

private:
    void modemEvent(const std::optional<platform::Bytes>& message, bool sent);

    std::shared_ptr<KLVManchesterCommunicationService> service_;
};

} // namespace payment
