#pragma once

#include "platform/ui/Image.h"

#include <optional>
#include <string>

namespace payment {

// One page of a carousel: the title and picture of the upper row, the text of the lower row.
// Any of them may be missing. Subclasses may carry more.
class NRVCarouselItem {
public:
    virtual ~NRVCarouselItem() = default;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> t) { title_ = std::move(t); }
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> t) { text_ = std::move(t); }
    const platform::ui::Image::Ptr& image() const { return image_; }
    void setImage(platform::ui::Image::Ptr i) { image_ = std::move(i); }

private:
    std::optional<std::string> title_;
    std::optional<std::string> text_;
    platform::ui::Image::Ptr image_;
};

} // namespace payment
