#pragma once

#include "platform/ui/Image.h"

namespace payment {

class QImageElement;

// Told about every picture the merchant picks for an image element.
class QImageElementDelegate {
public:
    virtual ~QImageElementDelegate() = default;
    virtual void imageElementDidPickImage(QImageElement& element,
                                          const platform::ui::Image::Ptr& image) = 0;
};

} // namespace payment
