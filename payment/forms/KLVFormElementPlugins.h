#pragma once

#include "payment/forms/QElement.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

class KLVJSSignupButton;
class KLVJSSignupOwnerScreen;
class KLVJSSignupTableFieldSetCreditCard;
class KLVJSSignupTableSectionGenericField;

// What the reader details screen's picture row is made from.
struct KLVReaderDetailsImages {
    std::optional<std::string> key;
    double height = 0;
    std::vector<std::shared_ptr<KLVJSSignupTableSectionGenericField>> fields;
    std::vector<std::shared_ptr<KLVJSSignupButton>> buttons;
};

// The elements that other parts of the dialogs plug into the form builder: web content, picture
// upload, card entry, the owner list's controls and the reader details picture. A kind nobody
// has plugged in yields no element (and one log line) instead of a stand-in.
struct KLVFormElementPlugins {
    std::function<QElement::Ptr(const std::string& url)> webElement;
    std::function<QElement::Ptr(const std::optional<std::string>& title,
                                const std::optional<std::string>& subtitle)>
        uploadImageElement;
    std::function<QElement::Ptr(const std::shared_ptr<KLVJSSignupTableFieldSetCreditCard>&)>
        signupCardElement;
    std::function<QElement::Ptr(const std::shared_ptr<KLVJSSignupTableFieldSetCreditCard>&)>
        paymentCardElement;
    std::function<QElement::Ptr(const std::shared_ptr<KLVJSSignupOwnerScreen>&)>
        ownerControlsElement;
    std::function<QElement::Ptr(const KLVReaderDetailsImages&)> readerDetailsImageElement;

    static KLVFormElementPlugins& shared();
};

} // namespace payment
