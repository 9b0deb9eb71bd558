#include "platform/keychain/Keychain.h"

#include "platform/foundation/Log.h"
#include "platform/keychain/ChosenKeychain.h"
#include "platform/keychain/FileKeychain.h"
#include "platform/keychain/SecretServiceKeychain.h"

#include <cstdlib>

namespace platform {

namespace {

std::shared_ptr<Keychain> logged(std::shared_ptr<Keychain> keychain) {
    log("keychain: secrets are kept in " + keychain->description());
    return keychain;
}

std::shared_ptr<Keychain> choose() {
    const char* forced = std::getenv("TILL_KEYCHAIN_FILE");
    if (forced && *forced) {
        return logged(std::make_shared<FileKeychain>(forced));
    }
    // Only the session bus can be slow to answer: its question goes to a thread of its own.
    return std::make_shared<ChosenKeychain>([] {
        auto service = SecretServiceKeychain::connect();
        return logged(service ? std::shared_ptr<Keychain>(service)
                              : std::make_shared<FileKeychain>(FileKeychain::standardPath()));
    });
}

} // namespace

std::shared_ptr<Keychain> Keychain::system() {
    static const auto keychain = choose();
    return keychain;
}

} // namespace platform
