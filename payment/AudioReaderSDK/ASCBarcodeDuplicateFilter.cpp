/*
 * Recognises repeated barcodes by a list of MD5 digests shared by all callers, so a long code
 * takes no more room than a short one.
 */
#include "payment/AudioReaderSDK/ASCBarcodeDuplicateFilter.h"

#include <algorithm>
#include <mbedtls/md5.h>

namespace payment {

ASCBarcodeDuplicateFilter& ASCBarcodeDuplicateFilter::shared() {
    // Never deleted, so it outlives every static object that might still use it at exit.
    static auto* filter = new ASCBarcodeDuplicateFilter;
    return *filter;
}

bool ASCBarcodeDuplicateFilter::isDuplicate(const platform::Bytes& code) {
    Digest digest{};
    mbedtls_md5_ret(code.data(), code.size(), digest.data());
    // Search and insertion share one lock; otherwise two threads could both report the same new
    // code as unseen.
    std::lock_guard lock(mutex_);
    if (std::find(digests_.begin(), digests_.end(), digest) != digests_.end()) {
        return true;
    }
    if (digests_.size() < kCapacity) {
        digests_.push_back(digest);
    }
    return false;
}

} // namespace payment
