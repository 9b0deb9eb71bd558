#pragma once

#include "platform/foundation/Bytes.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace payment {

// Session keys of the readers seen since the last power-off, by reader and key set. Entries are
// wiped when replaced or cleared.
class ASCSessionKeyCache {
public:
    ASCSessionKeyCache() = default;
    ~ASCSessionKeyCache();
    ASCSessionKeyCache(const ASCSessionKeyCache&) = delete;
    ASCSessionKeyCache& operator=(const ASCSessionKeyCache&) = delete;

    // "serial:rsaKeyVersion:aesKeyVersion"; none for an empty serial, whose reader gets a fresh
    // session key for every message.
    static std::optional<std::string> cacheKey(const std::string& serial, uint32_t rsaKeyVersion,
                                               uint32_t aesKeyVersion);

    std::optional<platform::Bytes> find(const std::string& key) const;
    void store(const std::string& key, const platform::Bytes& sessionKey);
    void remove(const std::string& key);
    void clear();

private:
    void removeLocked(const std::string& key);

    mutable std::mutex mutex_;
    std::map<std::string, platform::Bytes> keys_;
};

} // namespace payment
