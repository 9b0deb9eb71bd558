#pragma once

#include "payment/forms/QPECButtonElement.h"
#include "payment/forms/QRootElement.h"
#include "payment/model/Date.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

class KLVJSSignupButton;
class KLVJSSignupGenericTableScreen;
class KLVJSSignupInformationScreen;
class KLVJSSignupOwnerScreen;
class KLVJSSignupPollScreen;
class KLVJSSignupScreen;
class KLVJSSignupTableSectionField;

// Turns a server-described screen into a form: one section per screen section with one element
// per field, then the buttons. Holds no state; every call builds a new tree for the caller.
class KLVSignupFormBuilder {
public:
    using ButtonList = std::vector<std::shared_ptr<KLVJSSignupButton>>;

    // The form for the screen's type; none for a type without a form, or when a part the form
    // needs cannot be made.
    static QRootElement::Ptr rootForScreen(const std::shared_ptr<KLVJSSignupScreen>& screen);

    static QRootElement::Ptr
    genericTableElementWith(const std::shared_ptr<KLVJSSignupGenericTableScreen>& screen);
    static QRootElement::Ptr
    readerDetailsElement(const std::shared_ptr<KLVJSSignupGenericTableScreen>& screen);
    static QRootElement::Ptr
    informationElementWithScreen(const std::shared_ptr<KLVJSSignupInformationScreen>& screen);
    static QRootElement::Ptr
    pollingScreenElementWithScreen(const std::shared_ptr<KLVJSSignupPollScreen>& screen);
    static QRootElement::Ptr
    ownerScreenElementWithScreen(const std::shared_ptr<KLVJSSignupOwnerScreen>& screen);
    static QRootElement::Ptr
    imageUploadScreenElementWithScreen(const std::shared_ptr<KLVJSSignupGenericTableScreen>& s);

    static QElement::Ptr createElementField(const std::shared_ptr<KLVJSSignupTableSectionField>& f);
    static std::shared_ptr<QPECButtonElement>
    createButtonSection(const std::shared_ptr<KLVJSSignupButton>& button);
    static void addButtonsFromArray(const ButtonList& buttons, QRootElement* root);

    // A date field's starting date: a day with dashes at 00:00 GMT, or whole seconds since
    // 1 January 1970; anything else, empty included, gives none.
    static std::optional<Date> defaultDate(const std::optional<std::string>& text);
};

} // namespace payment
