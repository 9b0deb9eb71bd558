#pragma once

#include "platform/ui/Font.h"

#include <map>
#include <mutex>
#include <string>

namespace payment {

// One-line text sizes, measured once per text, font name and size (to a tenth of a point) and
// kept for the process. Any thread may ask; measuring happens on the main queue.
class NRVDrawingSizeCache {
public:
    static NRVDrawingSizeCache& shared();

    platform::ui::Size sizeWithFont(const std::string& text, const platform::ui::Font& font);
    // Drops every entry, as the platform cache does under memory pressure.
    void evictAll();
    size_t entryCount() const;
    // Measurements taken so far, cache misses only.
    size_t measurementCount() const;

private:
    static std::string key(const std::string& text, const platform::ui::Font& font);

    mutable std::mutex mutex_;
    std::map<std::string, platform::ui::Size> sizes_;
    size_t measurements_ = 0;
};

// The cached one-line size of `text` in `font`.
platform::ui::Size nrvSizeWithFont(const std::string& text, const platform::ui::Font& font);

} // namespace payment
