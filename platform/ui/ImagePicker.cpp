/*
 * Holds the app's picture source and supplies a stand-by that offers nothing. The stand-by answers
 * through the main queue, so a caller's completion runs after pick() has returned, as a cancelled
 * pick.
 */
#include "platform/ui/ImagePicker.h"

#include "platform/dispatch/MainQueue.h"

namespace platform::ui {

namespace {

class NoImagePicker : public ImagePicker {
public:
    bool isSourceTypeAvailable(ImagePickerSourceType) const override { return false; }
    void pick(ImagePickerSourceType, Completion completion) override {
        mainQueue().async([completion = std::move(completion)] {
            if (completion) {
                completion(nullptr);
            }
        });
    }
};

std::shared_ptr<ImagePicker>& installed() {
    static std::shared_ptr<ImagePicker> picker;
    return picker;
}

} // namespace

std::shared_ptr<ImagePicker> ImagePicker::shared() {
    // Setting a null picker brings this one back, so shared() does not return null.
    static auto none = std::make_shared<NoImagePicker>();
    return installed() ? installed() : none;
}

void ImagePicker::setShared(std::shared_ptr<ImagePicker> picker) {
    installed() = std::move(picker);
}

} // namespace platform::ui
