#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManagerPPCom.h"
#include "tools/dez-reader-audio/DezReaderAudioFrontEnd.h"
#include "tools/dez-reader-audio/tests/AudioCableFixture.h"

namespace payment::test {

// The link layer on the Manchester audio transport.
class AudioLinkFixture : public AudioCableFixture<dezsim::DezReaderAudioFrontEnd> {
protected:
    AudioLinkFixture() : AudioCableFixture("audio-link", 44100 * 1200) {}

    void SetUp() override {
        service = KLVManchesterCommunicationService::create(session);
        modem = KLVAudioManagerPPCom::create(session, service);
        KLVAudioManagerPPCom::registerWith(*registry, modem);
        startLink(KLVTransportTypeAudioPPCom);
    }

    void TearDown() override {
        stopLink();
        modem->stopAudio();
        AudioCableFixture::TearDown();
    }

    // The link's queues count too: an idle link has a command to answer or nothing to do.
    bool modemQuiet() override {
        return service->isIdle() && link->state() != KLVCommandManager::Idle;
    }

    std::shared_ptr<KLVManchesterCommunicationService> service;
    std::shared_ptr<KLVAudioManagerPPCom> modem;
};

} // namespace payment::test
