#include "platform/ui/ScreenKeyButtons.h"

#include "platform/ui/Button.h"
#include "platform/ui/KeyViewLoop.h"

#include <algorithm>

namespace platform::ui {

namespace {

const std::string doneTitle = "Done";

// Where the button's words stand in `words`: earlier ones win; none is words.size().
size_t rank(const Button& button, const std::vector<std::string>& words) {
    auto at = [&](const std::string& word) {
        return static_cast<size_t>(std::find(words.begin(), words.end(), word) - words.begin());
    };
    return std::min(at(button.currentTitle()), at(button.accessibilityLabel()));
}

// The button that ranks best among `words`, the first in reading order among equals.
Button* best(const std::vector<Button*>& buttons, const std::vector<std::string>& words) {
    Button* found = nullptr;
    size_t foundRank = words.size();
    for (Button* button : buttons) {
        if (size_t r = rank(*button, words); r < foundRank) {
            found = button;
            foundRank = r;
        }
    }
    return found;
}

} // namespace

ScreenKeyButtons::ScreenKeyButtons(View& screen) {
    std::vector<Button*> buttons;
    KeyViewLoop loop(screen, KeyViewLoop::Stops::FieldsAndButtons);
    for (View* view : loop.views()) {
        if (auto* button = dynamic_cast<Button*>(view)) {
            buttons.push_back(button);
        }
    }
    default_ = best(buttons, defaultTitles());
    back_ = best(buttons, backTitles());
    if (!back_) {
        back_ = best(buttons, {doneTitle});
    }
}

const std::vector<std::string>& ScreenKeyButtons::defaultTitles() {
    static const std::vector<std::string> titles{doneTitle, "Log in", "OK", "Retry"};
    return titles;
}

// Cancel before Back: a form pushed on a list is left by its Cancel, not by going back past it.
const std::vector<std::string>& ScreenKeyButtons::backTitles() {
    static const std::vector<std::string> titles{"Cancel", "Back"};
    return titles;
}

} // namespace platform::ui
