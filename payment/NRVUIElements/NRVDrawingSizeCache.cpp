/*
 * Remembers the measured size of a text in a font, keyed by text, family, weight, slant and point
 * size. Entries stay until evictAll, which leaves the measurement count alone.
 */
#include "payment/NRVUIElements/NRVDrawingSizeCache.h"

#include "platform/dispatch/MainQueue.h"

#include <cstdio>

namespace payment {

using platform::ui::Size;

NRVDrawingSizeCache& NRVDrawingSizeCache::shared() {
    static NRVDrawingSizeCache* cache = new NRVDrawingSizeCache();
    return *cache;
}

std::string NRVDrawingSizeCache::key(const std::string& text, const platform::ui::Font& font) {
    char size[64];
    std::snprintf(size, sizeof size, "%.1f", font.size());
    std::string name = font.family() + "/" + std::to_string(static_cast<int>(font.weight())) +
                       (font.isItalic() ? "/italic" : "");
    return text + "-" + name + size;
}

Size NRVDrawingSizeCache::sizeWithFont(const std::string& text, const platform::ui::Font& font) {
    std::string k = key(text, font);
    {
        // The lock is released before measuring: a thread holding it while waiting for the main
        // queue would deadlock with a lookup there. Two threads may therefore measure the same
        // text, and both are counted.
        std::lock_guard lock(mutex_);
        if (auto it = sizes_.find(k); it != sizes_.end()) {
            return it->second;
        }
    }
    Size size;
    auto measure = [&] {
        size = font.measureText(text);
    };
    // A sync onto the queue already running would wait for itself, so there the measurement runs
    // directly.
    if (platform::mainQueue().isCurrent()) {
        measure();
    } else {
        platform::mainQueue().sync(measure);
    }
    std::lock_guard lock(mutex_);
    ++measurements_;
    sizes_[k] = size;
    return size;
}

void NRVDrawingSizeCache::evictAll() {
    std::lock_guard lock(mutex_);
    sizes_.clear();
}

size_t NRVDrawingSizeCache::entryCount() const {
    std::lock_guard lock(mutex_);
    return sizes_.size();
}

size_t NRVDrawingSizeCache::measurementCount() const {
    std::lock_guard lock(mutex_);
    return measurements_;
}

Size nrvSizeWithFont(const std::string& text, const platform::ui::Font& font) {
    return NRVDrawingSizeCache::shared().sizeWithFont(text, font);
}

} // namespace payment
