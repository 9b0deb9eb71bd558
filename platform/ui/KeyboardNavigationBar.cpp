/*
 * Builds the three buttons and connects their taps to the bar's stored callbacks. Previous and
 * Next sit at the left edge, Done at the right.
 */
#include "platform/ui/KeyboardNavigationBar.h"

namespace platform::ui {

namespace {

std::shared_ptr<Button> barButton(const char* title, std::function<void()>& action) {
    auto button = make<Button>(ButtonType::System);
    button->setTitle(std::string(title));
    // Captures the bar's member by reference, so a callback set or replaced later is the one that
    // runs; while it is empty a tap does nothing.
    button->addAction(ControlEvent::TouchUpInside, [&action](Control&) {
        if (action)
            action();
    });
    return button;
}

} // namespace

KeyboardNavigationBar::KeyboardNavigationBar()
    : previous_(barButton("Previous", onPrevious_)), next_(barButton("Next", onNext_)),
      done_(barButton("Done", onDone_)) {
    setBackgroundColor({0.82, 0.84, 0.86, 1});
    addSubview(previous_);
    addSubview(next_);
    addSubview(done_);
}

void KeyboardNavigationBar::layoutSubviews() {
    constexpr double kButtonWidth = 80;
    double height = bounds().size.height;
    previous_->setFrame({{0, 0}, {kButtonWidth, height}});
    next_->setFrame({{kButtonWidth, 0}, {kButtonWidth, height}});
    done_->setFrame({{bounds().size.width - kButtonWidth, 0}, {kButtonWidth, height}});
}

} // namespace platform::ui
