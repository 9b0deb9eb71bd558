#pragma once

#include "payment/NRVUIElements/FinancialNumbersKeyboard.h"
#include "payment/NRVUIElements/ZUDFinancialNumberString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace payment {

// An amount field that never shows a keyboard: it brings its own keypad and keeps its amount
// in a till-style amount model, so digits shift in from the right. A refused key shakes it.
// Keys typed on a hardware keyboard reach it when it is its own delegate (as create() makes it).
class NRVFinancialNumberField : public platform::ui::TextField,
                                public platform::ui::TextFieldDelegate {
public:
    // The keypad's keys by tag.
    enum Tag : int {
        kTag1 = 1009,
        kTag2 = 1093,
        kTag3 = 1201,
        kTag4 = 1297,
        kTag5 = 1427,
        kTag6 = 1499,
        kTag7 = 1607,
        kTag8 = 1709,
        kTag9 = 1823,
        kTag0 = 1933,
        kTag00 = 2039,
        kTagBackspace = 2141,
        kTagClearAll = 2269,
        kTagOK = 2371,
    };

    NRVFinancialNumberField();
    explicit NRVFinancialNumberField(const platform::ui::Rect& frame);
    ~NRVFinancialNumberField() override;
    // A field that is its own delegate.
    template <typename T = NRVFinancialNumberField>
    static std::shared_ptr<T> create(const platform::ui::Rect& frame) {
        auto field = platform::ui::make<T>(frame);
        field->setDelegate(std::static_pointer_cast<platform::ui::TextFieldDelegate>(field));
        field->setupView();
        return field;
    }

    ZUDFinancialNumberString& financialNumberString() { return *financialNumberString_; }
    NumberFormatter& numberFormatter() { return financialNumberString_->numberFormatter(); }
    const NumberFormatter& numberFormatter() const {
        return financialNumberString_->numberFormatter();
    }
    const std::optional<Decimal>& decimalNumber() const { return decimalNumber_; }
    void setDecimalNumber(std::optional<Decimal> number) {
        setDecimalNumber(std::move(number), std::nullopt);
    }
    virtual void setDecimalNumber(std::optional<Decimal> number, std::optional<std::string> text);
    bool shouldShowPlaceholder() const { return shouldShowPlaceholder_; }
    void setShouldShowPlaceholder(bool show) { shouldShowPlaceholder_ = show; }
    const std::set<std::string>& setOfValidCharacters() const { return validCharacters_; }
    const platform::ui::EdgeInsets& nrvTextInset() const { return textInset_; }
    void setNrvTextInset(const platform::ui::EdgeInsets& inset);
    bool button00hidden() const { return button00hidden_; }
    void setButton00hidden(bool hidden);

    // Keypad outlets, set while the keypad is built.
    std::shared_ptr<FinancialNumbersKeyboard> financialNumbersKeyboard() const {
        return financialNumbersKeyboard_;
    }
    std::shared_ptr<KLVButton> button(int digit) const;
    std::shared_ptr<KLVButton> button00() const { return button00_.lock(); }
    std::shared_ptr<KLVButton> buttonBackspace() const { return buttonBackspace_.lock(); }
    std::shared_ptr<KLVButton> buttonClearAll() const { return buttonClearAll_.lock(); }
    std::shared_ptr<KLVButton> buttonOK() const { return buttonOK_.lock(); }
    // Made on first use, kept until the keypad hides.
    std::shared_ptr<platform::ui::KeyframeAnimation> wobbleAnimation();

    void setupView();
    virtual void configureNumberFormatter();
    // Builds the keypad on first use and makes it the input view before the window shows it.
    void didBecomeFirstResponder() override;
    void keyboardWasTouched(const platform::ui::View& sender);
    virtual void inputString(const std::optional<std::string>& key);
    void deleteLastDigit() { inputString(std::string(ZUDFinancialNumberString::kBackspace)); }
    void clearAll();
    virtual void okButtonPushed() {}
    void refreshText();
    // An empty text also empties the amount; every change of the text reaches the
    // editing-changed targets, typed or set.
    void setText(std::string text);
    void badCharacterWasTyped();
    void keyboardDidHide(const platform::Notification& notification);

    bool textFieldShouldChangeCharactersInRange(platform::ui::TextField&, platform::ui::TextRange,
                                                const std::string& replacement) override;
    bool textFieldShouldClear(platform::ui::TextField&) override;

    platform::ui::Rect textRectForBounds(const platform::ui::Rect& bounds) const;
    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;

protected:
    virtual void buildKeypad();

private:
    void stopObserving();

    std::unique_ptr<ZUDFinancialNumberString> financialNumberString_;
    std::optional<Decimal> decimalNumber_;
    bool shouldShowPlaceholder_ = false;
    std::set<std::string> validCharacters_;
    platform::ui::EdgeInsets textInset_;
    bool button00hidden_ = false;
    std::shared_ptr<FinancialNumbersKeyboard> financialNumbersKeyboard_;
    std::array<std::weak_ptr<KLVButton>, 10> digitButtons_;
    std::weak_ptr<KLVButton> button00_;
    std::weak_ptr<KLVButton> buttonBackspace_;
    std::weak_ptr<KLVButton> buttonClearAll_;
    std::weak_ptr<KLVButton> buttonOK_;
    std::shared_ptr<platform::ui::KeyframeAnimation> wobbleAnimation_;
    std::optional<platform::NotificationCenter::ObserverId> keyboardObserver_;
};

} // namespace payment
