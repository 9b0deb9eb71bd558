#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// One action of an action sheet: a picture, a title under it and what runs when it is chosen.
class NRVActionSheetItem {
public:
    using Action = std::function<void(NRVActionSheetItem&)>;

    platform::ui::Image::Ptr image;
    std::optional<std::string> title;
    std::optional<std::string> valueTag;
    // Frame colour of the picture and tint of template pictures.
    std::optional<platform::ui::Color> borderColor = platform::ui::Color::lightGray();
    platform::ui::ContentMode contentMode = platform::ui::ContentMode::Center;

    // The action runs on `target` while it lives; the target is held weakly. A missing target
    // with an action is a programming error.
    template <typename T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*action)(NRVActionSheetItem&)) {
        std::weak_ptr<T> weak = target;
        setAction(
            target != nullptr, action != nullptr,
            [weak, action](NRVActionSheetItem& item) {
                if (auto t = weak.lock()) {
                    ((*t).*action)(item);
                }
            },
            [weak] { return !weak.expired(); });
    }
    bool hasTarget() const { return targetAlive_ && targetAlive_(); }

    // Runs the action with this item when a target and an action are set and the target
    // still lives; otherwise nothing.
    void fire();

private:
    void setAction(bool hasTarget, bool hasAction, Action action,
                   std::function<bool()> targetAlive);

    Action action_;
    std::function<bool()> targetAlive_;
};

} // namespace payment
