#pragma once

#include "platform/ui/AlertPanel.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::ui::test {

// What find() looks for.
struct By {
    std::function<bool(View&)> matches;

    static By tag(int t);
    static By label(const std::string& accessibilityLabel);
    // A label's text, a button's current title or a text field's text.
    static By text(const std::string& text);
    template <typename T> static By type() {
        return {[](View& v) {
            return dynamic_cast<T*>(&v) != nullptr;
        }};
    }
};

// Drives a HeadlessHost as a user would: taps go through hit testing, typing through the
// first responder, and what they post runs before the call returns.
class Driver {
public:
    explicit Driver(HeadlessHost& host) : host_(host) {}

    // Taps the middle of `view`; fails when the hit test lands outside it.
    ::testing::AssertionResult tap(View& view);
    ::testing::AssertionResult tapAt(Point windowPoint);
    // A finger put down at `from`, moved in `steps` even steps to `to`, lifted there.
    ::testing::AssertionResult pan(Point from, Point to, int steps = 10);
    // Types per character through the first responder (and so through should-change).
    ::testing::AssertionResult typeText(const std::string& text);
    ::testing::AssertionResult pressKey(Key key);

    // The panel of the alert that takes the answer now: a shown alert view, else the top
    // presented alert controller.
    AlertPanel* visibleAlert();
    ::testing::AssertionResult pressAlertButton(const std::string& title);
    ::testing::AssertionResult pressAlertButton(size_t index);
    ::testing::AssertionResult typeInAlertField(size_t index, const std::string& text);

    // Depth first, front-most last; hidden views are skipped.
    View* find(View& root, const By& by);
    View* find(const By& by) { return find(host_.window(), by); }
    std::vector<View*> findAll(View& root, const By& by);
    template <typename T> T* find(const By& by) { return dynamic_cast<T*>(find(by)); }

private:
    HeadlessHost& host_;
};

} // namespace platform::ui::test
