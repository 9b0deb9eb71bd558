#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextSelection.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class Button;
class TextField;

// A range of a text in UTF-16 code units, as edit callbacks count.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, TextRange, const std::string&) {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
    // Asked before the clear button empties the field; false keeps the text.
    virtual bool textFieldShouldClear(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

// When the clear button at the field's right end shows: never, or whenever the field holds text,
// edited or not.
enum class ClearButtonMode { Never, Always };

// What Return does once the delegate lets it through: Next and Default move the typing on to the
// next field of the screen, Done ends the editing.
enum class ReturnKeyType { Default, Next, Done };

// One line of editable text. Typed text arrives through insertText and pressKey once the field
// is the first responder (a tap makes it so). Typing replaces the selection at the caret; the
// caret keys, the pointer and the clipboard chords edit as on a desktop (TextFieldEditing.cpp).
class TextField : public Control {
public:
    TextField();
    explicit TextField(const Rect& frame);

    const std::string& text() const { return text_; }
    // Sets the text without asking the delegate, as a program does.
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p);
    const Font& font() const { return font_; }
    void setFont(const Font& f);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool s);
    TextBorderStyle borderStyle() const { return border_; }
    void setBorderStyle(TextBorderStyle s);
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    bool isEditing() const { return isFirstResponder(); }
    // A view (a keypad) the window shows in place of a keyboard while the field takes the keys.
    const std::shared_ptr<View>& inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }

    // The clear button: TextFieldClearButton.cpp. It is made when a mode other than Never is
    // first set; a tap on it begins editing, then empties the field if the delegate agrees.
    ClearButtonMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(ClearButtonMode mode);
    // Null while the mode has always been Never.
    Button* clearButton() const { return clear_.get(); }
    virtual Rect clearButtonRectForBounds(const Rect& bounds) const;

    bool canBecomeFirstResponder() const override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool insertText(const std::string& text) override;
    bool pressKey(Key key) override;
    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    void layoutSubviews() override;

    // The caret and the selection, in bytes of text(); a new text puts the caret at its end.
    const TextSelection& selection() const { return selection_; }
    // The same in UTF-16 code units, as edit callbacks count.
    TextRange selectedRange() const;
    void selectAll();

    // The length of `text` in UTF-16 code units.
    static size_t utf16Length(const std::string& text);

private:
    // Between the field's edges and its text.
    static constexpr double textInset = 6;

    bool replace(size_t byteStart, size_t byteLength, const std::string& replacement);
    void updateClearButton();
    void clearTapped();
    // Where the text goes within `rect`: inside the insets, left of a shown clear button.
    Rect textBox(const Rect& rect) const;

    // Editing at the caret: TextFieldEditing.cpp.
    bool editKey(Key key);
    bool moveCaret(Key key);
    bool deleteBackward();
    bool deleteForward();
    bool replaceSelection(const std::string& replacement);
    void copySelection();
    void cutSelection();
    void paste();
    // Where the text starts within `rect`, and the text as drawn (bullets when secure).
    Point textOrigin(const Rect& rect) const;
    std::string shownText(const std::string& text) const;
    double offsetX(size_t offset) const;
    size_t offsetAt(Point p) const;
    void drawSelection(GraphicsContext& ctx, const Rect& rect) const;
    void drawCaret(GraphicsContext& ctx, const Rect& rect) const;
    // A second press where the first was, soon after it, selects the word there.
    bool isSecondClick(const Touch& t) const;

    std::string text_;
    std::string placeholder_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool secure_ = false;
    TextBorderStyle border_ = TextBorderStyle::None;
    std::weak_ptr<TextFieldDelegate> delegate_;
    std::shared_ptr<View> inputView_;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    ClearButtonMode clearMode_ = ClearButtonMode::Never;
    std::shared_ptr<Button> clear_;

    TextSelection selection_;
    std::optional<TimePoint> lastClick_;
    Point lastClickAt_;
    bool dragging_ = false;
};

} // namespace platform::ui
