#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/ImagePicker.h"

#include <chrono>
#include <string>

namespace platform::host {

// Pictures on the desktop: the library is the file chooser (any picture format the image
// loader reads, turned upright by its orientation tag), the camera is one still from the default
// video device. Files are read off the main queue; answers come on the main queue.
class HostImagePicker : public ui::ImagePicker {
public:
    // How long the camera may take to deliver its first picture before the pick is cancelled.
    static constexpr std::chrono::seconds kCameraTimeout{5};

    bool isSourceTypeAvailable(ui::ImagePickerSourceType source) const override;
    void pick(ui::ImagePickerSourceType source, Completion completion) override;

    // The picture in a file, or why it could not be read.
    static Result<ui::Image::Ptr> imageFromFile(const std::string& path);

private:
    void chooseFile(Completion completion);
    void takeStill(Completion completion);
};

} // namespace platform::host
