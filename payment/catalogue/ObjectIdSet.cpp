/*
 * Keeps a vector of ids strictly rising, which the binary searches in count, insert and erase rely
 * on; the constructor and rename restore that order after bulk changes.
 */
#include "payment/catalogue/ObjectIdSet.h"

#include <algorithm>
#include <functional>

namespace payment::catalogue {

ObjectIdSet::ObjectIdSet(std::vector<ObjectId> ids) : ids_(std::move(ids)) {
    if (!std::is_sorted(ids_.begin(), ids_.end())) {
        std::sort(ids_.begin(), ids_.end());
    }
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    ids_.shrink_to_fit();
}

std::size_t ObjectIdSet::count(const ObjectId& id) const {
    return std::binary_search(ids_.begin(), ids_.end(), id) ? 1 : 0;
}

bool ObjectIdSet::insert(const ObjectId& id) {
    // The strict comparison sends an id equal to the last one on to the search below, which
    // reports it as held already.
    if (ids_.empty() || ids_.back() < id) {
        ids_.push_back(id);
        return true;
    }
    auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (at != ids_.end() && *at == id) {
        return false;
    }
    ids_.insert(at, id);
    return true;
}

std::size_t ObjectIdSet::erase(const ObjectId& id) {
    auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (at == ids_.end() || *at != id) {
        return 0;
    }
    ids_.erase(at);
    return 1;
}

void ObjectIdSet::rename(const ObjectIdRenames& renamed) {
    bool changed = false;
    // Order may be broken during this loop, so nothing may search the ids until the check below.
    // For one entity, 3, temporary 5, 7 with 5 renamed to 9 becomes 3, 9, 7 and is sorted to 3, 7,
    // 9.
    for (ObjectId& id : ids_) {
        if (renamed.renames(id)) {
            id = *renamed.permanent(id);
            changed = true;
        }
    }
    // Sorted again unless the ids still rise strictly: an id renamed to one held already would
    // otherwise be kept twice.
    if (changed &&
        std::adjacent_find(ids_.begin(), ids_.end(), std::greater_equal<>()) != ids_.end()) {
        std::sort(ids_.begin(), ids_.end());
        ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    }
}

} // namespace payment::catalogue
