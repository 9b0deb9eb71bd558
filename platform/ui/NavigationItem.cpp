/*
 * Holds what a navigation bar shows for one controller and tells a single observer after a change.
 * The setters here assign first and call changed() last, so an observer that reads the item back
 * sees the new value.
 */
#include "platform/ui/NavigationItem.h"

namespace platform::ui {

void NavigationItem::changed() {
    // An item without an observer holds an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (observer_) {
        observer_();
    }
}

void NavigationItem::setTitle(std::string t) {
    title_ = std::move(t);
    changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem::Ptr item) {
    left_ = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem::Ptr item) {
    right_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}

void NavigationItem::setBackButtonTitle(std::string t) {
    backTitle_ = std::move(t);
    changed();
}

} // namespace platform::ui

namespace platform::ui {

void NavigationItem::setTitleView(View::Ptr view) {
    titleView_ = std::move(view);
    changed();
}

} // namespace platform::ui
