/*
 * Keeps session keys in a map behind one mutex and overwrites the key bytes in place before their
 * entries are freed. The string made by cacheKey serves as the key for both find and store.
 * Lookups hand out copies, so a later wipe here does not reach them.
 */
#include "payment/AudioReaderSDK/ASCSessionKeyCache.h"

#include "platform/foundation/SecureZero.h"

namespace payment {

ASCSessionKeyCache::~ASCSessionKeyCache() {
    clear();
}

// For serial "A1", RSA version 0xFFFFFFFF and AES version 2 the result is "A1:-1:2".
std::optional<std::string> ASCSessionKeyCache::cacheKey(const std::string& serial,
                                                        uint32_t rsaKeyVersion,
                                                        uint32_t aesKeyVersion) {
    if (serial.empty()) {
        return std::nullopt;
    }
    // The versions are printed as the reader's signed integers.
    return serial + ":" + std::to_string(static_cast<int32_t>(rsaKeyVersion)) + ":" +
           std::to_string(static_cast<int32_t>(aesKeyVersion));
}

std::optional<platform::Bytes> ASCSessionKeyCache::find(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = keys_.find(key);
    if (found == keys_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void ASCSessionKeyCache::store(const std::string& key,
                               const std::optional<platform::Bytes>& sessionKey) {
    std::lock_guard lock(mutex_);
    // Must come first: emplace leaves an existing entry untouched, so the old key would otherwise
    // stay.
    eraseLocked(key);
    if (sessionKey) {
        keys_.emplace(key, *sessionKey);
    }
}

void ASCSessionKeyCache::clear() {
    std::lock_guard lock(mutex_);
    for (auto& [key, sessionKey] : keys_) {
        platform::secureZero(sessionKey);
    }
    keys_.clear();
}

// The caller must already hold mutex_, which is not recursive; locking here would deadlock store.
void ASCSessionKeyCache::eraseLocked(const std::string& key) {
    auto found = keys_.find(key);
    if (found != keys_.end()) {
        platform::secureZero(found->second);
        keys_.erase(found);
    }
}

} // namespace payment
