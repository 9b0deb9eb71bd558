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
    // A missing session key removes the entry.
    void store(const std::string& key, const std::optional<platform::Bytes>& sessionKey);
    void clear();

private:
    void eraseLocked(const std::string& key);

    mutable std::mutex mutex_;
    std::map<std::string, platform::Bytes> keys_;
};

} // namespace payment
