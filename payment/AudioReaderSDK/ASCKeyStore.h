#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"
#include "platform/keychain/Keychain.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The reader key material the driver keeps between runs: the reader's RSA block, the key
// version it belongs to and the device serial. It lives in the keychain (a store only the user
// can read), never in the shared settings, and is never logged.
class ASCKeyStore {
public:
    // The service name in the keychain; each item is this followed by its suffix.
    static constexpr const char* kPrefix = "com.kelvo.AudioSmartCardReader";

    explicit ASCKeyStore(std::shared_ptr<platform::Keychain> keychain);

    // Stores all three; a missing serial removes the stored one.
    platform::Result<void> store(const platform::Bytes& rsaBlock, int keyVersion,
                                 const std::optional<std::string>& deviceSerial);

    std::optional<platform::Bytes> rsaBlock() const;
    std::optional<int> keyVersion() const;
    std::optional<std::string> deviceSerial() const;

    // The last protected-mode record built: it holds the reader's RSA block, so it is kept here
    // beside the block.
    platform::Result<void> storeProtectedModeRecord(const platform::Bytes& record);
    std::optional<platform::Bytes> protectedModeRecord() const;

private:
    std::optional<std::string> item(const char* suffix) const;
    std::optional<platform::Bytes> bytesItem(const char* suffix) const;

    std::shared_ptr<platform::Keychain> keychain_;
};

} // namespace payment
