#pragma once

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImagePicker.h"

#include <deque>
#include <functional>
#include <vector>

namespace payment::test {

// Pictures a test hands over in place of the file chooser and the camera: each pick takes the
// next one (none left: the pick is cancelled) and answers on the main queue, as the desktop's
// chooser does; while `holdsAnswers`, only when the test calls answer(), as a chooser the
// merchant is still looking at.
class InjectedImagePicker : public platform::ui::ImagePicker {
public:
    bool isSourceTypeAvailable(platform::ui::ImagePickerSourceType source) const override {
        return source == platform::ui::ImagePickerSourceType::PhotoLibrary || hasCamera;
    }
    void pick(platform::ui::ImagePickerSourceType source, Completion completion) override {
        asked.push_back(source);
        platform::ui::Image::Ptr image;
        if (!pictures.empty()) {
            image = pictures.front();
            pictures.pop_front();
        }
        held_ = [image, completion = std::move(completion)] {
            completion(image);
        };
        if (!holdsAnswers) {
            answer();
        }
    }
    bool isUp() const { return held_ != nullptr; }
    void answer() {
        if (held_) {
            platform::mainQueue().async(std::move(held_));
            held_ = nullptr;
        }
    }

    bool hasCamera = false;
    bool holdsAnswers = false;
    std::deque<platform::ui::Image::Ptr> pictures;
    std::vector<platform::ui::ImagePickerSourceType> asked;

private:
    std::function<void()> held_;
};

// A picture of `width` x `height` points: a coloured card with a darker band, so that a
// snapshot shows where it is drawn.
inline platform::ui::Image::Ptr testPicture(double width, double height, platform::ui::Color fill) {
    return platform::ui::Image::render({width, height}, 1, [&](platform::ui::GraphicsContext& ctx) {
        ctx.fillRect({0, 0, width, height}, fill);
        ctx.fillRect({0, height * 0.4, width, height * 0.2}, {0.1, 0.1, 0.3, 1});
    });
}

} // namespace payment::test
