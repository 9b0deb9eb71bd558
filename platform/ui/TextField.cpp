/*
 * Keeps a line of text with its selection, brings up an input view or the soft keyboard while it
 * is first responder, and paints border, selection, text and caret. Edits made through replace are
 * put to the delegate first and announced with EditingChanged afterwards, whereas setText does
 * neither. Offsets into the text are in UTF-8 bytes, but the delegate is given ranges in UTF-16
 * units. Return is handled apart from the other keys and can end the editing or move it to the
 * next field.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/PlaceholderColor.h"
#include "platform/ui/ViewBackdrop.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

TextField::TextField() = default;

TextField::TextField(const Rect& frame) : Control(frame) {}

// Counts each character at its lead byte. Lead bytes from 0xF0 start four-byte sequences, which
// need a surrogate pair: characters of 1, 2 and 4 bytes give 1 + 1 + 2 = 4 units.
size_t TextField::utf16Length(const std::string& text) {
    size_t units = 0;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (isContinuationByte(c)) {
            continue;
        }
        units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

void TextField::setText(std::string text) {
    text_ = std::move(text);
    // Old offsets could lie past the end of the new text or inside one of its characters.
    selection_.collapseTo(text_.size());
    updateClearButton();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string p) {
    placeholder_ = std::move(p);
    setNeedsDisplay();
}

void TextField::setFont(const Font& f) {
    font_ = f;
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& c) {
    textColor_ = c;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool s) {
    secure_ = s;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle s) {
    border_ = s;
    setNeedsDisplay();
}

bool TextField::canBecomeFirstResponder() const {
    if (!isEnabled()) {
        return false;
    }
    auto d = delegate_.lock();
    // The delegate takes a non-const field, hence the cast; with no delegate, being enabled is
    // enough.
    return !d || d->textFieldShouldBeginEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder() {
    setNeedsDisplay();
    if (inputView_ && window()) {
        window()->showInputView(inputView_);
    } else if (window()) {
        window()->showSoftKeyboard();
    }
    if (auto d = delegate_.lock()) {
        d->textFieldDidBeginEditing(*this);
    }
    sendActions(ControlEvent::EditingDidBegin);
}

void TextField::didResignFirstResponder() {
    setNeedsDisplay();
    if (inputView_ && window()) {
        window()->hideInputView(inputView_.get());
    } else if (window()) {
        window()->hideSoftKeyboard();
    }
    if (auto d = delegate_.lock()) {
        d->textFieldDidEndEditing(*this);
    }
    sendActions(ControlEvent::EditingDidEnd);
}

bool TextField::replace(size_t byteStart, size_t byteLength, const std::string& replacement) {
    // Both byte offsets must lie on character boundaries. For the second letter of a text whose
    // first takes two bytes, byteStart 2 and byteLength 1 become the range 1, 1.
    TextRange range{utf16Length(text_.substr(0, byteStart)),
                    utf16Length(text_.substr(byteStart, byteLength))};
    lastClick_.reset();
    auto d = delegate_.lock();
    if (d && !d->textFieldShouldChangeCharactersInRange(*this, range, replacement)) {
        // The delegate may have set a shorter text itself before refusing, so the selection is
        // brought back within it. The result is still true, as the input has been dealt with.
        selection_.clampTo(text_);
        return true;
    }
    text_.replace(byteStart, byteLength, replacement);
    selection_.collapseTo(byteStart + replacement.size());
    updateClearButton();
    setNeedsDisplay();
    sendActions(ControlEvent::EditingChanged);
    return true;
}

bool TextField::insertText(const std::string& text) {
    // A line break arriving alone as text acts as the Return key and is not inserted.
    if (text == "\n" || text == "\r") {
        return pressKey(Key::Return);
    }
    return replaceSelection(text);
}

bool TextField::pressKey(Key key) {
    if (key != Key::Return) {
        return editKey(key) || Control::pressKey(key);
    }
    auto d = delegate_.lock();
    // A delegate that refuses stops both the event and the change of focus, yet the key still
    // counts as handled.
    if (!d || d->textFieldShouldReturn(*this)) {
        sendActions(ControlEvent::EditingDidEndOnExit);
        // A form's Return goes on to its next field unless the screen moved the typing itself.
        if (isFirstResponder() && returnKeyType_ == ReturnKeyType::Done) {
            resignFirstResponder();
        } else if (isFirstResponder() && window()) {
            window()->focusNextField(*this);
        }
    }
    return true;
}

void TextField::draw(GraphicsContext& ctx, const Rect& rect) {
    switch (border_) {
    case TextBorderStyle::RoundedRect:
        ctx.fillRect(rect, Color::whiteColor(), 5);
        ctx.strokeRect(rect, Color::white(0.75), 0.5, 5);
        break;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
        ctx.strokeRect(rect, Color::white(0.3), 1);
        break;
    case TextBorderStyle::None:
        break;
    }
    bool empty = text_.empty();
    if (isFirstResponder()) {
        // Painted before the text so that it lies behind the letters; the caret comes last, on
        // top.
        drawSelection(ctx, rect);
    }
    Rect box = textBox(rect);
    // The placeholder is shown as it is; only the field's own text goes through shownText.
    std::string shown = empty ? placeholder_ : shownText(text_);
    ctx.drawText(shown, box, {font_, alignment_, 1},
                 empty ? placeholderColorOn(viewBackdrop(*this)) : textColor_);
    if (isFirstResponder()) {
        drawCaret(ctx, rect);
    }
}

} // namespace platform::ui
