// Editing at the caret of a text field: the caret and selection keys, deleting either way, the
// clipboard, and placing the caret with the pointer.
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// How soon and how near a second press must follow the first to count as a double-click.
constexpr auto doubleClickTime = std::chrono::milliseconds(500);
constexpr double doubleClickDistance = 5;

// The mask holds one bullet per character, not per byte: "aé" is three bytes and gives two
// bullets. A bullet itself takes three bytes, so an offset into text_ means nothing in the masked
// string.
std::string bullets(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i = TextSelection::nextCharacter(text, i)) {
        out += "\u2022";
    }
    return out;
}

// A one-line field takes pasted lines as one.
std::string oneLine(std::string text) {
    // Each break byte turns into its own space, so "a\r\nb" becomes "a", two spaces, "b".
    // Comparing single bytes cannot hit the inside of a longer UTF-8 character, whose bytes are
    // all above the ASCII range.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

} // namespace

// Counts the units before the selection and those within it. With the "é" of "aéb" selected, bytes
// 1 to 3 give location 1 and length 1.
TextRange TextField::selectedRange() const {
    return {utf16Length(text_.substr(0, selection_.start())),
            utf16Length(text_.substr(selection_.start(), selection_.length()))};
}

// The anchor goes to 0 and the caret to the end, so a SelectLeft afterwards gives up the last
// character, not the first.
void TextField::selectAll() {
    selection_.select(0, text_.size());
    setNeedsDisplay();
}

// The result tells whether the key was taken. Copy, Cut and Paste count as taken even where they
// do nothing, as in a secure field; a key that no case here knows is left to moveCaret.
bool TextField::editKey(Key key) {
    switch (key) {
    case Key::Backspace:
        return deleteBackward();
    case Key::Delete:
        return deleteForward();
    case Key::SelectAll:
        selectAll();
        return true;
    case Key::Copy:
        copySelection();
        return true;
    case Key::Cut:
        cutSelection();
        return true;
    case Key::Paste:
        paste();
        return true;
    default:
        return moveCaret(key);
    }
}

bool TextField::moveCaret(Key key) {
    size_t caret = selection_.caret();
    switch (key) {
    case Key::Left:
        // With a selection, Left only drops it and lands on its start: anchor 2 and caret 5 give
        // 2. Without one it steps back one character.
        selection_.collapseTo(selection_.isEmpty() ? TextSelection::previousCharacter(text_, caret)
                                                   : selection_.start());
        break;
    case Key::Right:
        selection_.collapseTo(selection_.isEmpty() ? TextSelection::nextCharacter(text_, caret)
                                                   : selection_.end());
        break;
    case Key::Home:
        selection_.collapseTo(0);
        break;
    case Key::End:
        selection_.collapseTo(text_.size());
        break;
    case Key::SelectLeft:
        // The step starts from the caret, not from the selection's left end. The caret may pass
        // the anchor this way, which start() and end() sort out.
        selection_.extendTo(TextSelection::previousCharacter(text_, caret));
        break;
    case Key::SelectRight:
        selection_.extendTo(TextSelection::nextCharacter(text_, caret));
        break;
    case Key::SelectHome:
        selection_.extendTo(0);
        break;
    case Key::SelectEnd:
        selection_.extendTo(text_.size());
        break;
    default:
        return false;
    }
    setNeedsDisplay();
    return true;
}

bool TextField::replaceSelection(const std::string& replacement) {
    // An empty selection has length 0, which makes this a plain insertion at the caret.
    return replace(selection_.start(), selection_.length(), replacement);
}

bool TextField::deleteBackward() {
    if (!selection_.isEmpty()) {
        return replaceSelection("");
    }
    size_t caret = selection_.caret();
    size_t before = TextSelection::previousCharacter(text_, caret);
    // At the start of the text there is nothing to delete, yet the key counts as taken. Elsewhere
    // the whole character goes: in "aé" with the caret at 3, `before` is 1 and two bytes are
    // removed.
    return caret == 0 || replace(before, caret - before, "");
}

bool TextField::deleteForward() {
    if (!selection_.isEmpty()) {
        return replaceSelection("");
    }
    size_t caret = selection_.caret();
    if (caret < text_.size()) {
        return replace(caret, TextSelection::nextCharacter(text_, caret) - caret, "");
    }
    // Nothing follows the caret; a delegate that takes the key as a command still sees it.
    if (auto d = delegate_.lock()) {
        // The answer is dropped, since the empty range at the end leaves no text to change.
        d->textFieldShouldChangeCharactersInRange(*this, {utf16Length(text_), 0},
                                                  forwardDeleteKeyText);
    }
    return true;
}

// A secure field never lets its text out, nor takes the clipboard's in.
void TextField::copySelection() {
    if (!secure_ && !selection_.isEmpty()) {
        Clipboard::shared().setText(text_.substr(selection_.start(), selection_.length()));
    }
}

void TextField::cutSelection() {
    // The test is made here as well as in copySelection, which does not tell whether it copied;
    // without it a secure field would lose the selected text with no copy kept.
    if (!secure_ && !selection_.isEmpty()) {
        copySelection();
        replaceSelection("");
    }
}

void TextField::paste() {
    if (secure_) {
        return;
    }
    // The callback holds the field weakly, so a pending read does not keep it alive.
    std::weak_ptr<View> weak = weak_from_this();
    Clipboard::shared().readText([weak](std::optional<std::string> text) {
        auto self = std::static_pointer_cast<TextField>(weak.lock());
        // Focus is checked when the text arrives, and the selection replaced is the one at that
        // moment. An empty clipboard is ignored, as it would otherwise delete the selection.
        if (self && text && !text->empty() && self->isFirstResponder()) {
            self->replaceSelection(oneLine(std::move(*text)));
        }
    });
}

std::string TextField::shownText(const std::string& text) const {
    return secure_ ? bullets(text) : text;
}

Point TextField::textOrigin(const Rect& rect) const {
    Rect box = textBox(rect);
    // Text wider than the box leaves no free room, so it starts at the left edge under every
    // alignment. A 60 wide text in a 100 wide box shifts by 20 when centred and by 40 when
    // right-aligned. The y returned is the middle of `rect`, not the top of the text.
    double free = std::max(0.0, box.width() - font_.measureText(shownText(text_)).width);
    double shift = alignment_ == TextAlignment::Center  ? free / 2
                   : alignment_ == TextAlignment::Right ? free
                                                        : 0;
    return {box.x() + shift, rect.midY()};
}

double TextField::offsetX(size_t offset) const {
    // The prefix is cut from text_ first and masked afterwards, because `offset` counts bytes of
    // the real text.
    return textOrigin(bounds()).x + font_.measureText(shownText(text_.substr(0, offset))).width;
}

// Tries every character boundary and keeps the nearest, so a point left of the text gives 0 and
// one beyond it gives the text's size. On a tie the earlier boundary stays: with boundaries at x 6
// and 16, a press at 11 gives the first and one at 12 the second.
size_t TextField::offsetAt(Point p) const {
    size_t best = 0;
    double distance = std::fabs(p.x - offsetX(0));
    for (size_t i = 0; i < text_.size();) {
        i = TextSelection::nextCharacter(text_, i);
        double d = std::fabs(p.x - offsetX(i));
        if (d < distance) {
            best = i;
            distance = d;
        }
    }
    return best;
}

void TextField::drawSelection(GraphicsContext& ctx, const Rect& rect) const {
    if (selection_.isEmpty()) {
        return;
    }
    double from = offsetX(selection_.start());
    double h = font_.lineHeight();
    ctx.fillRect({from, rect.midY() - h / 2, offsetX(selection_.end()) - from, h},
                 Color::systemBlue().withAlpha(0.3));
}

void TextField::drawCaret(GraphicsContext& ctx, const Rect& rect) const {
    if (!selection_.isEmpty()) {
        return;
    }
    // Keeps the caret inside the right inset when the text is wider than the field. The line is 2
    // wide and centred on x + 1, so its left edge sits on the character boundary.
    double x = std::min(offsetX(selection_.caret()), rect.maxX() - textInset);
    double h = font_.lineHeight();
    ctx.line({x + 1, rect.midY() - h / 2}, {x + 1, rect.midY() + h / 2}, Color::systemBlue(), 2);
}

bool TextField::isSecondClick(const Touch& t) const {
    // Both limits are inclusive: a press 3 to the right and 4 below is exactly 5 away and still
    // counts.
    return lastClick_ && mainQueue().clock().now() - *lastClick_ <= doubleClickTime &&
           std::hypot(t.windowLocation.x - lastClickAt_.x, t.windowLocation.y - lastClickAt_.y) <=
               doubleClickDistance;
}

void TextField::touchesBegan(const Touch& t) {
    Control::touchesBegan(t);
    // A press on a field that is not yet editing places no caret here; touchesEnded does so once
    // the tap has made it first responder.
    if (!isFirstResponder()) {
        return;
    }
    size_t at = offsetAt(t.locationIn(this));
    // A double-click starts no drag, so a small movement before the release leaves the selected
    // word as it is.
    dragging_ = !isSecondClick(t);
    if (dragging_) {
        selection_.collapseTo(at);
        lastClick_ = mainQueue().clock().now();
        lastClickAt_ = t.windowLocation;
    } else {
        // A secure field hides where its words are, so a double-click takes all of it.
        if (secure_) {
            selection_.select(0, text_.size());
        } else {
            selection_ = TextSelection::wordAt(text_, at);
        }
        // Forgetting the click makes a third press count as a first one again.
        lastClick_.reset();
    }
    setNeedsDisplay();
}

void TextField::touchesMoved(const Touch& t) {
    Control::touchesMoved(t);
    if (dragging_ && isFirstResponder()) {
        // The anchor is still where touchesBegan collapsed the selection, so the drag selects from
        // there in either direction.
        selection_.extendTo(offsetAt(t.locationIn(this)));
        setNeedsDisplay();
    }
}

void TextField::touchesEnded(const Touch& t) {
    Control::touchesEnded(t);
    dragging_ = false;
    // A field that was already editing got its caret on the press, so only a tap that starts the
    // editing goes on.
    if (isFirstResponder() || !isEnabled() || !pointInside(t.locationIn(this))) {
        return;
    }
    if (becomeFirstResponder()) {
        selection_.collapseTo(offsetAt(t.locationIn(this)));
        // The tap that began the editing counts as a first click, so a quick second press selects
        // a word.
        lastClick_ = mainQueue().clock().now();
        lastClickAt_ = t.windowLocation;
        setNeedsDisplay();
    }
}

} // namespace platform::ui
