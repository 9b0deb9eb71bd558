#pragma once

#include <string>
#include <vector>

namespace platform::ui {

class Button;
class View;

// The buttons that Return and Escape press on a screen when no field or alert takes the key:
// Return its default button, Escape its way back. Both are known by their words (a bar's back
// button by its accessibility label), among the buttons a person can use now; the word listed
// first wins, then reading order.
class ScreenKeyButtons {
public:
    explicit ScreenKeyButtons(View& screen);

    Button* defaultButton() const { return default_; }
    // Cancel or Back; else Done, where it is the only way out.
    Button* backButton() const { return back_; }

    static const std::vector<std::string>& defaultTitles();
    static const std::vector<std::string>& backTitles();

private:
    Button* default_ = nullptr;
    Button* back_ = nullptr;
};

} // namespace platform::ui
