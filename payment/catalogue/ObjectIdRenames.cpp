/*
 * Keeps the new keys in a block that can grow at either end, where the slot number is the
 * temporary key minus first_.
 */
#include "payment/catalogue/ObjectIdRenames.h"

#include <algorithm>

namespace payment::catalogue {

void ObjectIdRenames::add(const ObjectId& temporary, long long key) {
    if (keys_.empty()) {
        first_ = temporary.key;
    }
    if (temporary.key < first_) {
        // Grown by at least its size: keys that come in falling order cost no more than
        // rising ones.
        long long grow = std::max(first_ - temporary.key, static_cast<long long>(keys_.size()));
        // With keys 10 to 12 held, adding 9 grows the front by max(1, 3) = 3 slots: first_ becomes
        // 7 and 9 lands in slot 2.
        keys_.insert(keys_.begin(), static_cast<std::size_t>(grow), kNone);
        first_ -= grow;
    }
    auto at = static_cast<std::size_t>(temporary.key - first_);
    // Temporary keys skipped on the way get kNone, which reads as not renamed.
    if (at >= keys_.size()) {
        keys_.resize(at + 1, kNone);
    }
    keys_[at] = key;
}

long long ObjectIdRenames::keyOf(long long temporary) const {
    if (temporary < first_ || temporary - first_ >= static_cast<long long>(keys_.size())) {
        return kNone;
    }
    return keys_[static_cast<std::size_t>(temporary - first_)];
}

std::optional<ObjectId> ObjectIdRenames::permanent(const ObjectId& id) const {
    if (!id.temporary) {
        return id;
    }
    long long key = keyOf(id.key);
    if (key == kNone) {
        return std::nullopt;
    }
    return ObjectId{id.entity, key, false};
}

} // namespace payment::catalogue
