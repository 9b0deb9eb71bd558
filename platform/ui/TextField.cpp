#include "platform/ui/TextField.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

constexpr double textInset = 6;

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Bytes of the last code point of `text`.
size_t lastCodePointBytes(const std::string& text) {
    size_t n = text.size();
    size_t start = n;
    while (start > 0) {
        --start;
        if (!isContinuationByte(text[start])) {
            break;
        }
    }
    return n - start;
}

std::string bullets(const std::string& text) {
    std::string out;
    size_t count = 0;
    for (char c : text) {
        count += isContinuationByte(c) ? 0 : 1;
    }
    for (size_t i = 0; i < count; ++i) {
        out += "\u2022";
    }
    return out;
}

} // namespace

TextField::TextField() = default;

TextField::TextField(const Rect& frame) : Control(frame) {}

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
    TextRange range{utf16Length(text_.substr(0, byteStart)),
                    utf16Length(text_.substr(byteStart, byteLength))};
    auto d = delegate_.lock();
    if (d && !d->textFieldShouldChangeCharactersInRange(*this, range, replacement)) {
        return true;
    }
    text_.replace(byteStart, byteLength, replacement);
    setNeedsDisplay();
    sendActions(ControlEvent::EditingChanged);
    return true;
}

bool TextField::insertText(const std::string& text) {
    if (text == "\n" || text == "\r") {
        return pressKey(Key::Return);
    }
    return replace(text_.size(), 0, text);
}

bool TextField::pressKey(Key key) {
    switch (key) {
    case Key::Backspace: {
        if (text_.empty()) {
            return true;
        }
        size_t n = lastCodePointBytes(text_);
        return replace(text_.size() - n, n, "");
    }
    case Key::Delete: {
        // The caret stays at the end, so nothing follows it; the delegate still sees the key.
        if (auto d = delegate_.lock()) {
            d->textFieldShouldChangeCharactersInRange(*this, {utf16Length(text_), 0},
                                                      forwardDeleteKeyText);
        }
        return true;
    }
    case Key::Return: {
        auto d = delegate_.lock();
        if (!d || d->textFieldShouldReturn(*this)) {
            sendActions(ControlEvent::EditingDidEndOnExit);
        }
        return true;
    }
    default:
        return Control::pressKey(key);
    }
}

void TextField::touchesEnded(const Touch& t) {
    Control::touchesEnded(t);
    if (isEnabled() && pointInside(t.locationIn(this))) {
        becomeFirstResponder();
    }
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
    Rect box = rect.insetBy(textInset, 0);
    bool empty = text_.empty();
    std::string shown = empty ? placeholder_ : (secure_ ? bullets(text_) : text_);
    Color color = empty ? Color::white(0.7) : textColor_;
    Size used = ctx.drawText(shown, box, {font_, alignment_, 1}, color);
    if (isFirstResponder()) {
        double x = empty ? box.x() : box.x() + std::min(used.width, box.width());
        double h = font_.lineHeight();
        ctx.line({x + 1, rect.midY() - h / 2}, {x + 1, rect.midY() + h / 2}, Color::systemBlue(),
                 2);
    }
}

} // namespace platform::ui
