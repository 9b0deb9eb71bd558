/*
 * Turns key presses into an amount and shows it as text. Keypad touches arrive through
 * keyboardWasTouched and typed text through the delegate call; both end in inputString, where the
 * amount model takes the key and setDecimalNumber copies the result into decimalNumber_ and the
 * text. The keypad is built on focus when there is no input view and let go when the keyboard
 * hides, so the key outlets are weak. setupView must run before use, as create() sees to, since it
 * configures the formatter and sets the first amount.
 */
#include "payment/NRVUIElements/NRVFinancialNumberField.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/NRVNibRegistry.h"
#include "payment/NRVUIElements/NRVWobble.h"
#include "platform/ui/Keyboard.h"

namespace payment {

namespace {

// Indexed by digit, since the tag values do not follow digit order: 0 is 1933 while 1 is 1009.
constexpr std::array<int, 10> kDigitTags = {
    NRVFinancialNumberField::kTag0, NRVFinancialNumberField::kTag1, NRVFinancialNumberField::kTag2,
    NRVFinancialNumberField::kTag3, NRVFinancialNumberField::kTag4, NRVFinancialNumberField::kTag5,
    NRVFinancialNumberField::kTag6, NRVFinancialNumberField::kTag7, NRVFinancialNumberField::kTag8,
    NRVFinancialNumberField::kTag9};

void styleKLVButtons(const std::vector<std::shared_ptr<platform::ui::Button>>& buttons,
                     KLVButtonStyle style) {
    for (const auto& button : buttons) {
        if (auto styled = std::dynamic_pointer_cast<KLVButton>(button)) {
            styled->setStyle(style);
        }
    }
}

} // namespace

NRVFinancialNumberField::NRVFinancialNumberField()
    : financialNumberString_(std::make_unique<ZUDFinancialNumberString>()) {}

NRVFinancialNumberField::NRVFinancialNumberField(const platform::ui::Rect& frame)
    : TextField(frame), financialNumberString_(std::make_unique<ZUDFinancialNumberString>()) {}

NRVFinancialNumberField::~NRVFinancialNumberField() {
    stopObserving();
}

void NRVFinancialNumberField::setupView() {
    textInset_ = {};
    validCharacters_ = {"0", "00", "1", "2", "3", "4", "5", "6", "7", "8", "9", ""};
    // The formatter belongs to the model, so a new model needs it configured again, before the
    // first amount is turned into text.
    financialNumberString_ = std::make_unique<ZUDFinancialNumberString>();
    configureNumberFormatter();
    setDecimalNumber(Decimal());
}

void NRVFinancialNumberField::configureNumberFormatter() {
    numberFormatter().setCurrencySymbol("");
}

void NRVFinancialNumberField::setNrvTextInset(const platform::ui::EdgeInsets& inset) {
    textInset_ = inset;
    setNeedsLayout();
    setNeedsDisplay();
}

void NRVFinancialNumberField::setButton00hidden(bool hidden) {
    // Kept in the field as well, because the key exists only while the keypad does; buildKeypad
    // applies it to a new key.
    button00hidden_ = hidden;
    if (auto b = button00()) {
        b->setHidden(hidden);
    }
}

// Null for a digit outside 0 to 9, and also while no keypad is loaded, as the outlets are weak.
std::shared_ptr<KLVButton> NRVFinancialNumberField::button(int digit) const {
    return digit >= 0 && digit < 10 ? digitButtons_[digit].lock() : nullptr;
}

std::shared_ptr<platform::ui::KeyframeAnimation> NRVFinancialNumberField::wobbleAnimation() {
    if (!wobbleAnimation_) {
        wobbleAnimation_ = payment::wobbleAnimation();
    }
    return wobbleAnimation_;
}

void NRVFinancialNumberField::didBecomeFirstResponder() {
    // keyboardDidHide clears the input view, so the next focus builds a new keypad.
    if (!inputView()) {
        buildKeypad();
    }
    TextField::didBecomeFirstResponder();
}

void NRVFinancialNumberField::buildKeypad() {
    FinancialNumbersKeyboard::registerLayout();
    financialNumbersKeyboard_ =
        viewFromNibNamed<FinancialNumbersKeyboard>(FinancialNumbersKeyboard::kNibName);
    if (!financialNumbersKeyboard_) {
        return;
    }
    auto& keypad = *financialNumbersKeyboard_;
    // The keys' actions hold the field weakly: the field keeps the keypad through its input view,
    // so a strong pointer would form a cycle and keep both alive.
    std::weak_ptr<View> self = weak_from_this();
    auto wire = [&](const std::shared_ptr<KLVButton>& key, int tag) {
        key->setTag(tag);
        key->addAction(
            platform::ui::ControlEvent::TouchUpInside, [self](platform::ui::Control& sender) {
                if (auto field = std::static_pointer_cast<NRVFinancialNumberField>(self.lock())) {
                    field->keyboardWasTouched(sender);
                }
            });
    };
    for (int d = 0; d < 10; ++d) {
        wire(keypad.digitButtons[d], kDigitTags[d]);
        digitButtons_[d] = keypad.digitButtons[d];
    }
    wire(keypad.button00, kTag00);
    wire(keypad.buttonBackspace, kTagBackspace);
    wire(keypad.buttonClearAll, kTagClearAll);
    wire(keypad.buttonOK, kTagOK);
    button00_ = keypad.button00;
    buttonBackspace_ = keypad.buttonBackspace;
    buttonClearAll_ = keypad.buttonClearAll;
    buttonOK_ = keypad.buttonOK;
    keypad.button00->setHidden(button00hidden_);
    keypad.setBackgroundColor(colorForStyle(3).value_or(platform::ui::Color::white(0.8)));
    styleKLVButtons(keypad.buttonCollectionWide, 6);
    styleKLVButtons(keypad.buttonCollectionExtraWide, 6);
    keypad.buttonBackspace->setStyle(6);
    keypad.buttonOK->setStyle(8);
    // From here the input view holds the keypad; the outlets set above only watch its keys.
    setInputView(std::move(financialNumbersKeyboard_));
    // Drops an earlier registration first, so that the field holds one observer at most.
    stopObserving();
    keyboardObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ui::keyboardDidHideNotification, [self](const platform::Notification& n) {
            if (auto field = std::static_pointer_cast<NRVFinancialNumberField>(self.lock())) {
                field->keyboardDidHide(n);
            }
        });
    if (text().empty()) {
        clearAll();
    }
}

// The tag picks the key: 1201 is found at index 3 of kDigitTags and types "3". A tag that is not
// listed does nothing.
void NRVFinancialNumberField::keyboardWasTouched(const platform::ui::View& sender) {
    const int tag = sender.tag();
    for (int d = 0; d < 10; ++d) {
        if (tag == kDigitTags[d]) {
            inputString(std::to_string(d));
            return;
        }
    }
    switch (tag) {
    case kTag00:
        inputString("00");
        break;
    case kTagBackspace:
        deleteLastDigit();
        break;
    case kTagClearAll:
        clearAll();
        break;
    case kTagOK:
        // The subclass hook runs before the delegate is asked, and the delegate's answer is not
        // used.
        okButtonPushed();
        if (auto d = delegate()) {
            d->textFieldShouldReturn(*this);
        }
        break;
    default:
        break;
    }
}

// Shows what the model holds whether or not it took the key; a refusal only adds the shake.
void NRVFinancialNumberField::inputString(const std::optional<std::string>& key) {
    if (!financialNumberString_->appendString(key)) {
        badCharacterWasTyped();
    }
    setDecimalNumber(financialNumberString_->decimalNumber());
}

void NRVFinancialNumberField::clearAll() {
    setDecimalNumber(shouldShowPlaceholder_ ? std::nullopt : std::optional<Decimal>(Decimal()));
}

void NRVFinancialNumberField::setDecimalNumber(std::optional<Decimal> number,
                                               std::optional<std::string> text) {
    // Stored before the text, because refreshText formats this member and setText calls the
    // editing-changed targets, which may read it.
    decimalNumber_ = number;
    if (text) {
        setText(*text);
    } else {
        refreshText();
    }
    // Comes last, since setText clears the model when the text is empty.
    financialNumberString_->setDecimalNumber(std::move(number), std::move(text));
}

void NRVFinancialNumberField::refreshText() {
    setText(ZUDFinancialNumberString::trimmedText(numberFormatter(), decimalNumber_));
}

void NRVFinancialNumberField::setText(std::string text) {
    if (text.empty()) {
        decimalNumber_.reset();
        financialNumberString_->setDecimalNumber(std::nullopt);
    }
    TextField::setText(std::move(text));
    sendActions(platform::ui::ControlEvent::EditingChanged);
}

void NRVFinancialNumberField::badCharacterWasTyped() {
    layer().addAnimation(wobbleAnimation(), "transform");
}

void NRVFinancialNumberField::keyboardDidHide(const platform::Notification&) {
    setInputView(nullptr);
    wobbleAnimation_.reset();
    stopObserving();
}

void NRVFinancialNumberField::stopObserving() {
    if (keyboardObserver_) {
        platform::NotificationCenter::defaultCenter().removeObserver(*keyboardObserver_);
        keyboardObserver_.reset();
    }
}

bool NRVFinancialNumberField::textFieldShouldChangeCharactersInRange(
    platform::ui::TextField&, platform::ui::TextRange, const std::string& replacement) {
    inputString(replacement);
    // inputString has already set the text, so the field must not apply the edit itself. The range
    // is ignored: the replacement goes to the model like a keypad key.
    return false;
}

bool NRVFinancialNumberField::textFieldShouldClear(platform::ui::TextField&) {
    setDecimalNumber(std::nullopt);
    return true;
}

platform::ui::Rect NRVFinancialNumberField::textRectForBounds(const platform::ui::Rect& b) const {
    return b.inset(textInset_);
}

void NRVFinancialNumberField::draw(platform::ui::GraphicsContext& ctx,
                                   const platform::ui::Rect& rect) {
    TextField::draw(ctx, textRectForBounds(rect));
}

} // namespace payment
