#pragma once

#include <cstddef>
#include <string>

namespace platform::ui {

// The caret of a one-line text and what it selects, as byte offsets into the UTF-8 text, always
// on character boundaries. The anchor stays where a selection began while the caret moves.
class TextSelection {
public:
    size_t anchor() const { return anchor_; }
    size_t caret() const { return caret_; }
    size_t start() const { return anchor_ < caret_ ? anchor_ : caret_; }
    size_t end() const { return anchor_ < caret_ ? caret_ : anchor_; }
    size_t length() const { return end() - start(); }
    bool isEmpty() const { return anchor_ == caret_; }

    // Puts the caret at `offset` and selects nothing.
    void collapseTo(size_t offset) { anchor_ = caret_ = offset; }
    // Moves the caret to `offset`, keeping the anchor: the selection grows or shrinks.
    void extendTo(size_t offset) { caret_ = offset; }
    void select(size_t from, size_t to) {
        anchor_ = from;
        caret_ = to;
    }
    // Keeps both ends inside `text` and on its character boundaries.
    void clampTo(const std::string& text);

    // The offset of the character before or after `offset`, or `offset` at the text's ends.
    static size_t previousCharacter(const std::string& text, size_t offset);
    static size_t nextCharacter(const std::string& text, size_t offset);
    // The word (letters and digits) at `offset`; the single character there when it is no
    // letter or digit.
    static TextSelection wordAt(const std::string& text, size_t offset);

private:
    size_t anchor_ = 0;
    size_t caret_ = 0;
};

} // namespace platform::ui
