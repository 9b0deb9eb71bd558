#pragma once

#include <optional>
#include <string>

namespace payment {

// What the image cache needs of a catalogue product: its picture's URL, read and written. A
// URL whose last path component begins "TEMPORARYIMAGE-" names a picture taken on the device
// and not uploaded yet. The catalogue store's record implements it.
class ZUDImageCacheProduct {
public:
    virtual ~ZUDImageCacheProduct() = default;

    virtual std::optional<std::string> imageUrl() const = 0;
    virtual void setImageUrl(const std::optional<std::string>& imageUrl) = 0;
};

} // namespace payment
