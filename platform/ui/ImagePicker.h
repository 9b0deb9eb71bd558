#pragma once

#include "platform/ui/Image.h"

#include <functional>
#include <memory>

namespace platform::ui {

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1 };

// Where pictures come from: the desktop's file chooser, a still from the camera, or pictures a
// test hands over. Answers on the main queue, once per pick.
class ImagePicker {
public:
    // The picture chosen, or none when the merchant cancelled or nothing could be read.
    using Completion = std::function<void(Image::Ptr picked)>;

    virtual ~ImagePicker() = default;

    virtual bool isSourceTypeAvailable(ImagePickerSourceType source) const = 0;
    virtual void pick(ImagePickerSourceType source, Completion completion) = 0;

    // The picker the app installed; without one nothing is available and every pick is
    // cancelled.
    static std::shared_ptr<ImagePicker> shared();
    static void setShared(std::shared_ptr<ImagePicker> picker);
};

} // namespace platform::ui
