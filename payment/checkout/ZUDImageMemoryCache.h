#pragma once

#include "platform/ui/Image.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace payment {

// Decoded images by URL string, safe from any thread. Past its byte budget the least recently
// used images go first, which stands in for the system evicting under memory pressure.
class ZUDImageMemoryCache {
public:
    static constexpr size_t defaultBudgetBytes = size_t(64) << 20;

    explicit ZUDImageMemoryCache(size_t budgetBytes = defaultBudgetBytes);

    platform::ui::Image::Ptr objectForKey(const std::string& key);
    void setObject(const platform::ui::Image::Ptr& image, const std::string& key);
    void removeObjectForKey(const std::string& key);

private:
    using Order = std::list<std::string>;
    struct Entry {
        platform::ui::Image::Ptr image;
        size_t bytes;
        Order::iterator position;
    };

    void evictLocked();

    std::mutex mutex_;
    size_t budget_;
    size_t used_ = 0;
    Order order_;
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace payment
