/*
 * Keeps decoded images by key within a byte budget, dropping the least recently used first. The
 * list order_ runs from the oldest use to the newest, and each entry stores its place there and
 * its cost. Map, list and the sum used_ must stay in step, so they are changed under one lock.
 */
#include "payment/checkout/ZUDImageMemoryCache.h"

namespace payment {

namespace {

// Counts four bytes a pixel, so 1000 by 500 costs 2000000; widening first avoids int overflow.
size_t costOf(const platform::ui::Image& image) {
    return size_t(image.pixelWidth()) * size_t(image.pixelHeight()) * 4;
}

} // namespace

ZUDImageMemoryCache::ZUDImageMemoryCache(size_t budgetBytes) : budget_(budgetBytes) {}

platform::ui::Image::Ptr ZUDImageMemoryCache::objectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end())
        return nullptr;
    // Moves the node without copying it, so the stored position stays valid.
    order_.splice(order_.end(), order_, it->second.position);
    return it->second.image;
}

void ZUDImageMemoryCache::setObject(const platform::ui::Image::Ptr& image, const std::string& key) {
    if (!image)
        return;
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    // The old entry goes first: emplace would not replace it, and its bytes would be counted
    // twice.
    if (it != entries_.end()) {
        used_ -= it->second.bytes;
        order_.erase(it->second.position);
        entries_.erase(it);
    }
    size_t bytes = costOf(*image);
    entries_.emplace(key, Entry{image, bytes, order_.insert(order_.end(), key)});
    used_ += bytes;
    evictLocked();
}

void ZUDImageMemoryCache::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end())
        return;
    used_ -= it->second.bytes;
    order_.erase(it->second.position);
    entries_.erase(it);
}

// The newest entry stays even when it alone is over the budget: a caller that just added an
// image expects to find it.
void ZUDImageMemoryCache::evictLocked() {
    // Runs under the lock taken by setObject. With a budget of 10 and costs 4, 4 and 5, dropping
    // the oldest brings 13 down to 9.
    while (used_ > budget_ && order_.size() > 1) {
        auto it = entries_.find(order_.front());
        used_ -= it->second.bytes;
        entries_.erase(it);
        order_.pop_front();
    }
}

} // namespace payment
