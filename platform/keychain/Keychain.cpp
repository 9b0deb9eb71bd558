#include "platform/keychain/Keychain.h"

#include "platform/foundation/Log.h"
#include "platform/keychain/FileKeychain.h"
#include "platform/keychain/SecretServiceKeychain.h"

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::shared_ptr<Keychain> choose() {
    const char* forced = std::getenv("TILL_KEYCHAIN_FILE");
    if (forced && *forced) {
        return std::make_shared<FileKeychain>(forced);
    }
    if (auto service = SecretServiceKeychain::connect()) {
        return service;
    }
    return std::make_shared<FileKeychain>(FileKeychain::standardPath());
}

} // namespace

std::shared_ptr<Keychain> Keychain::system() {
    static std::once_flag once;
    static std::shared_ptr<Keychain> keychain;
    std::call_once(once, [] {
        keychain = choose();
        log("keychain: secrets are kept in " + keychain->description());
    });
    return keychain;
}

} // namespace platform
