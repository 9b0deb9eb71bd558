#pragma once

#include "payment/dialogs/KLVCreditCardElement.h"
#include "platform/ui/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

inline constexpr const char* kKLVSignupCreditCardElementDictKeyName = "name";
inline constexpr const char* kKLVSignupCreditCardElementDictKeyNumber = "number";
inline constexpr const char* kKLVSignupCreditCardElementDictKeyExpiration = "expiration";
inline constexpr const char* kKLVSignupCreditCardElementDictKeyCVV = "cvv";

// The card row of signup and onboarding forms: holder name, number with the brand, expiry
// chosen on a month and year picker, and security code with a hint. The server sends the hint
// as the security-code field's default value and first accessory; the element keeps them, so
// every cell shown for it (and every form built again from the same screen) shows the hint,
// while the field starts empty and the screen record stays as it came.
class KLVSignupCreditCardElement : public KLVCreditCardElement {
public:
    std::string className() const override { return "KLVSignupCreditCardElement"; }

    // Makes the form builder build this element for card field sets with a name member.
    static void registerWithFormBuilder();

    const std::optional<std::string>& cvvHelperString() const { return cvvHelperString_; }
    const platform::ui::Image::Ptr& cvvHelperImage() const { return cvvHelperImage_; }

protected:
    std::shared_ptr<KLVCreditCardCell> makeCell() const override;
    // The expiry reaches `dataDict` only from the picker, the security code only when typed.
    bool seedsDefaultFor(const std::string& key) const override;
    QElement::Ptr
    makeMember(const std::shared_ptr<KLVJSSignupTableSectionGenericField>& field) override;

private:
    std::optional<std::string> cvvHelperString_;
    platform::ui::Image::Ptr cvvHelperImage_;
};

} // namespace payment
