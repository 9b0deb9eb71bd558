/*
 * Creates the shared reader on first use, with its audio stream, clock and keychain store, and
 * loads the RSA key file named in the user settings.
 */
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "payment/AudioReaderSDK/AudioStreamPort.h"
#include "platform/foundation/Log.h"
#include "platform/keychain/Keychain.h"

namespace payment {

AudioSmartCardReader& AudioSmartCardReader::sharedDevice() {
    static auto* device = [] {
        // Never deleted, so the reader stays usable while other static objects are destroyed at
        // exit.
        auto* made = new std::shared_ptr<AudioSmartCardReader>(
            create(std::make_shared<AudioStreamPort>(std::make_shared<AudioStream>()),
                   std::make_shared<platform::MonotonicClock>(),
                   std::make_shared<ASCKeyStore>(platform::Keychain::system())));
        auto loaded =
            (*made)->emvLoadRSADecryptionKeySetting(platform::UserDefaults::standardUserDefaults());
        // A failed load is only logged.
        if (!loaded) {
            platform::log("AudioSmartCardReader: " + loaded.error().description);
        }
        return made;
    }();
    return **device;
}

} // namespace payment
