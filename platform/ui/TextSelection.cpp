/*
 * Moves through UTF-8 text by whole characters, with offsets counted in bytes, and finds the word
 * around an offset. wordAt widens its range with the same two steppers that the caret keys use,
 * and offsets past the end are brought back to the text's size.
 */
#include "platform/ui/TextSelection.h"

#include <glib.h>

namespace platform::ui {

namespace {

size_t boundaryAtOrBefore(const std::string& text, size_t offset) {
    if (offset >= text.size()) {
        return text.size();
    }
    const char* begin = text.c_str();
    // The search looks strictly before the given pointer, so the extra 1 lets an offset already on
    // a boundary stay. In "aé", offset 2 lies inside the "é" and goes back to 1.
    return static_cast<size_t>(g_utf8_find_prev_char(begin, begin + offset + 1) - begin);
}

bool isWordCharacter(const std::string& text, size_t offset) {
    return g_unichar_isalnum(g_utf8_get_char(text.c_str() + offset)) != FALSE;
}

} // namespace

void TextSelection::clampTo(const std::string& text) {
    anchor_ = boundaryAtOrBefore(text, anchor_);
    caret_ = boundaryAtOrBefore(text, caret_);
}

size_t TextSelection::previousCharacter(const std::string& text, size_t offset) {
    if (offset == 0 || offset > text.size()) {
        return offset == 0 ? 0 : text.size();
    }
    const char* begin = text.c_str();
    return static_cast<size_t>(g_utf8_find_prev_char(begin, begin + offset) - begin);
}

size_t TextSelection::nextCharacter(const std::string& text, size_t offset) {
    if (offset >= text.size()) {
        return text.size();
    }
    const char* begin = text.c_str();
    // The step is read from the character's first byte, so `offset` must be on a boundary.
    return static_cast<size_t>(g_utf8_next_char(begin + offset) - begin);
}

TextSelection TextSelection::wordAt(const std::string& text, size_t offset) {
    TextSelection word;
    if (text.empty()) {
        return word;
    }
    // An offset at the end takes the last character, so a double-click beyond "to be" selects
    // "be".
    size_t at = offset >= text.size() ? previousCharacter(text, text.size())
                                      : boundaryAtOrBefore(text, offset);
    if (!isWordCharacter(text, at)) {
        word.select(at, nextCharacter(text, at));
        return word;
    }
    size_t from = at;
    while (from > 0 && isWordCharacter(text, previousCharacter(text, from))) {
        from = previousCharacter(text, from);
    }
    size_t to = at;
    while (to < text.size() && isWordCharacter(text, to)) {
        to = nextCharacter(text, to);
    }
    word.select(from, to);
    return word;
}

} // namespace platform::ui
