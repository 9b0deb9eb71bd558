#pragma once

#include <vector>

namespace platform::ui {

class View;

// The views of a screen in the order Tab visits them: reading order (top to bottom, then left
// to right, in window points), leaving out those a person cannot use now (hidden, faded out,
// disabled, or inside a view that takes no input). Return in a form moves through its text
// fields alone; Tab stops at its buttons and links as well.
class KeyViewLoop {
public:
    enum class Stops { Fields, FieldsAndButtons };

    explicit KeyViewLoop(View& screen, Stops stops = Stops::Fields);

    const std::vector<View*>& views() const { return views_; }
    // The view after (or before) `from`, round the ends when `wrap`; the first (or last) when
    // `from` is not in the loop. Null when there is none to move to.
    View* next(const View* from, bool backwards, bool wrap) const;

    // Scrolls every list that holds `view` so that it is in sight.
    static void reveal(View& view);

private:
    void collect(View& v);

    Stops stops_;
    std::vector<View*> views_;
};

} // namespace platform::ui
