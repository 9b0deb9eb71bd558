#pragma once

#include <vector>

namespace platform::ui {

class TextField;
class View;

// The text fields of a screen in the order Tab visits them: reading order (top to bottom, then
// left to right, in window points), leaving out those a person cannot type into now (hidden,
// faded out, disabled, or inside a view that takes no input).
class KeyViewLoop {
public:
    explicit KeyViewLoop(View& screen);

    const std::vector<TextField*>& fields() const { return fields_; }
    // The field after (or before) `from`, round the ends when `wrap`; the first (or last) when
    // `from` is not in the loop. Null when there is none to move to.
    TextField* next(const View* from, bool backwards, bool wrap) const;

    // Scrolls every list that holds `view` so that it is in sight.
    static void reveal(View& view);

private:
    void collect(View& v);

    std::vector<TextField*> fields_;
};

} // namespace platform::ui
