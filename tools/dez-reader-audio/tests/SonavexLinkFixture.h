/*
 * Puts the link layer on the Sonavex modem by building the library, then the modem on top of it,
 * then registering the modem before the link starts. Teardown runs the other way and waits for the
 * modem to end while the audio session still exists.
 */
#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManagerSonavex.h"
#include "tools/dez-reader-audio/DezReaderSonavexFrontEnd.h"
#include "tools/dez-reader-audio/tests/AudioCableFixture.h"

namespace payment::test {

// The link layer on the Sonavex transport.
class SonavexLinkFixture : public AudioCableFixture<dezsim::DezReaderSonavexFrontEnd> {
protected:
    SonavexLinkFixture() : AudioCableFixture("sonavex-link", 44100 * 600) {}

    void SetUp() override {
        library = Sonavex::create(session);
        modem = KLVAudioManagerSonavex::create(session, library, "iPad2,1");
        KLVAudioManagerSonavex::registerWith(*registry, modem);
        startLink(KLVTransportTypeAudioSonavex);
    }

    void TearDown() override {
        stopLink();
        modem->stopAudio();
        // `modemQuiet` reads the library, so no `drive` may follow this line.
        library.reset();
        letModemGo(modem);
        AudioCableFixture::TearDown();
    }

    bool modemQuiet() override { return library->graph().isIdle(); }

    std::shared_ptr<Sonavex> library;
    std::shared_ptr<KLVAudioManagerSonavex> modem;
};

} // namespace payment::test
