/*
 * Holds the content, enabled state and action of a bar button, and tells a single observer when
 * the title or the enabled state is set. A tap reaches the action through trigger.
 */
#include "platform/ui/BarButtonItem.h"

namespace platform::ui {

BarButtonItem::BarButtonItem(SystemItem item, Action action)
    : systemItem_(item), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(Image::Ptr image, BarButtonItemStyle style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

std::string BarButtonItem::displayTitle() const {
    // The word of a system item wins over title_, so setTitle doesn't alter the text shown for
    // one.
    if (!systemItem_) {
        return title_;
    }
    switch (*systemItem_) {
    case SystemItem::Done:
        return "Done";
    case SystemItem::Cancel:
        return "Cancel";
    case SystemItem::Edit:
        return "Edit";
    case SystemItem::Save:
        return "Save";
    case SystemItem::Undo:
        return "Undo";
    case SystemItem::Redo:
        return "Redo";
    default:
        return "";
    }
}

void BarButtonItem::setTitle(std::string t) {
    title_ = std::move(t);
    changed();
}

void BarButtonItem::setEnabled(bool e) {
    enabled_ = e;
    changed();
}

void BarButtonItem::trigger() {
    // A disabled item swallows the trigger, and an item without an action does nothing.
    if (enabled_ && action_) {
        action_(*this);
    }
}

// Called on each set, even when the new value equals the old one.
void BarButtonItem::changed() {
    if (observer_) {
        observer_();
    }
}

} // namespace platform::ui
