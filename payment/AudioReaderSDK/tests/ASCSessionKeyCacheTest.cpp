/*
 * Checks how session keys are cached under a string made of the reader's serial and two version
 * numbers. An empty serial yields no cache key, so readers without one cannot share an entry.
 */
#include "payment/AudioReaderSDK/ASCSessionKeyCache.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(ASCSessionKeyCache, KeysAreKeptPerSerialAndKeyVersionsButNeverForAnEmptySerial) {
    EXPECT_EQ(ASCSessionKeyCache::cacheKey("SN1", 3, 7), "SN1:3:7");
    // Versions are printed as signed 32-bit numbers, so 0xFFFFFFFF becomes -1.
    EXPECT_EQ(ASCSessionKeyCache::cacheKey("SN1", 0xFFFFFFFF, 0), "SN1:-1:0");
    EXPECT_FALSE(ASCSessionKeyCache::cacheKey("", 3, 7).has_value());

    ASCSessionKeyCache cache;
    const platform::Bytes key(16, 0x11);
    cache.store("SN1:3:7", key);
    EXPECT_EQ(cache.find("SN1:3:7"), key);
    EXPECT_FALSE(cache.find("SN2:3:7").has_value());
    EXPECT_FALSE(cache.find("SN1:4:7").has_value());
    cache.remove("SN1:3:7");
    EXPECT_FALSE(cache.find("SN1:3:7").has_value());
    cache.store("SN1:3:7", key);
    cache.clear();
    EXPECT_FALSE(cache.find("SN1:3:7").has_value());
}

} // namespace
} // namespace payment
