// The field-to-element half of the form builder.
#include "payment/forms/KLVFormElementPlugins.h"
#include "payment/forms/KLVSignupFormBuilder.h"
#include "payment/forms/QDateTimeInlineElement.h"
#include "payment/forms/QGroupedRadioElement.h"
#include "payment/forms/QMultilineElement.h"
#include "payment/model/KLVJSSignupFieldSelectionGroup.h"
#include "payment/model/KLVJSSignupTableFieldSetCreditCard.h"
#include "payment/model/KLVJSSignupTableImageSectionField.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"
#include "payment/model/KLVJSSignupValidation.h"
#include "payment/model/NRVCashierDateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"

#include <charconv>
#include <cmath>

namespace payment {

namespace {

using GenericField = KLVJSSignupTableSectionGenericField;
using GenericFieldPtr = std::shared_ptr<GenericField>;

// The web height is a fallback for fields without a usable estimate; the card heights are fixed.
constexpr double kWebDefaultHeight = 200;
constexpr double kSignupCardHeight = 200;
constexpr double kPaymentCardHeight = 120;
// Further than this from 1970 the clock's nanoseconds overflow.
constexpr double kLargestSeconds = 9.0e9;

// Names a field in log lines. Its id and type come from the screen's record, so both are escaped
// first, and a missing one prints as "(no ref)" or "(none)".
std::string describe(const KLVJSSignupTableSectionField& field) {
    return "field " + platform::escapedForConsole(field.id().value_or("(no ref)")) + " of type " +
           platform::escapedForConsole(field.typeInternalString().value_or("(none)"));
}

// The range is tested before the cast because converting an out-of-range double to an integer is
// undefined. At the limit, 9.0e9 seconds are 9.0e18 nanoseconds, just under the signed 64-bit
// maximum of about 9.22e18. NaN and infinity give no date.
std::optional<Date> secondsSince1970(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLargestSeconds)
        return std::nullopt;
    return Date{} + std::chrono::seconds(static_cast<long long>(seconds));
}

// Bounds are taken only as JSON numbers; a bound sent as text counts as absent. The fraction is
// cut toward zero, so 86400.9 becomes 86400, one day after the start of 1970.
std::optional<Date> boundDate(const Json* bound) {
    if (!bound || !bound->is_number())
        return std::nullopt;
    return secondsSince1970(std::trunc(bound->get<double>()));
}

// The patterns, the Luhn flag and the field to match are set only when the record has them,
// leaving the element's own defaults otherwise. The keyboard, masking and digest settings are
// always copied. The field must have a validation record, as it is used without a null test.
void applyTextProperties(QEntryElement& element, const GenericField& field) {
    auto validation = field.validation();
    if (auto regex = validation->regex())
        element.setRegexStringAfterInput(regex);
    if (auto typing = validation->regexDuringEntry())
        element.setRegexStringDuringInput(typing);
    if (validation->enforcesLuhnCheck())
        element.setShouldPassLuhnCheck(true);
    if (auto matches = validation->matches())
        element.setFieldToMatch(matches);
    element.setAutocapitalizationType(field.autocapitalizationType());
    element.setAutocorrectionType(field.autocorrectionType());
    element.setKeyboardType(field.keyboardType());
    element.setSecureTextEntry(field.isMasked());
    element.setHashTextValue(field.isHashed());
}

// Both kinds are held as a QEntryElement, so a multiline field gets exactly the same checks and
// keyboard settings as a single-line one.
QElement::Ptr textElement(const GenericField& field, bool multiline) {
    std::shared_ptr<QEntryElement> element;
    if (multiline)
        element = std::make_shared<QMultilineElement>(field.title(), field.defaultValue(),
                                                      field.placeHolderText());
    else
        element = std::make_shared<QEntryElement>(field.title(), field.defaultValue(),
                                                  field.placeHolderText());
    applyTextProperties(*element, field);
    return element;
}

// The field's default value serves as the URL, and a field without one passes an empty string to
// the plugin.
QElement::Ptr webElement(const GenericField& field) {
    auto& make = KLVFormElementPlugins::shared().webElement;
    if (!make) {
        platform::log("No web element is available for the " + describe(field));
        return nullptr;
    }
    auto element = make(field.defaultValue().value_or(""));
    if (!element)
        return nullptr;
    const Json* estimated = field.estimatedHeight();
    double height = estimated && estimated->is_number() ? estimated->get<double>() : 0;
    // An estimate of 5 or less is treated as none: 5 gives 200, while 6 stays 6. A missing or
    // non-numeric estimate was turned into 0 above and so also ends as 200.
    element->setHeight(height > 5 ? height : kWebDefaultHeight);
    return element;
}

// The starting date is read from text and the limits from JSON numbers. Each is independent of the
// others, so an unreadable limit leaves that side open and does not stop the element being made.
QElement::Ptr dateElement(const GenericField& field) {
    auto element = std::make_shared<QDateTimeInlineElement>(
        field.title(), KLVSignupFormBuilder::defaultDate(field.defaultValue()));
    element->setPlaceholder(field.placeHolderText());
    element->setMode(QDatePickerMode::Date);
    auto validation = field.validation();
    if (auto minimum = boundDate(validation->min()))
        element->setMinimumDate(minimum);
    if (auto maximum = boundDate(validation->max()))
        element->setMaximumDate(maximum);
    return element;
}

QElement::Ptr selectionElement(const GenericField& field) {
    auto groups = field.possibleValues();
    if (groups.empty()) {
        platform::log("A selection without values gives no element: " + describe(field));
        return nullptr;
    }
    QGroupedRadioElement::Groups items;
    std::vector<std::optional<std::string>> titles;
    // Titles and item lists must stay in step, because a group's title is found by its position. A
    // null group therefore still adds an empty title and an empty list: groups A, null, B give
    // three of each.
    for (const auto& group : groups) {
        titles.push_back(group ? group->title() : std::nullopt);
        std::vector<QRadioItem> groupItems;
        if (group)
            for (const auto& value : group->values())
                if (value && value->ref())
                    groupItems.push_back({*value->ref(), value->title().value_or("")});
        items.push_back(std::move(groupItems));
    }
    auto element = std::make_shared<QGroupedRadioElement>(std::move(items), std::move(titles),
                                                          std::nullopt, field.title());
    element->setPlaceholder(field.placeHolderText());
    element->setControllerName(std::string("KLVDialogController"));
    element->setGrouped(true);
    return element;
}

// Only the image field class has a subtitle; for another generic field the cast gives null and the
// plugin receives none.
QElement::Ptr uploadImageElement(const GenericField& field) {
    auto& make = KLVFormElementPlugins::shared().uploadImageElement;
    if (!make) {
        platform::log("No picture element is available for the " + describe(field));
        return nullptr;
    }
    std::optional<std::string> subtitle;
    if (auto* image = dynamic_cast<const KLVJSSignupTableImageSectionField*>(&field))
        subtitle = image->subtitle();
    return make(field.title(), subtitle);
}

// Serves two card forms, told apart by the set's members: one with a name is a signup card, 200
// high, and one without is a payment card, 120 high. The plugin and the height must follow the
// same flag, or the element would get the other form's size.
QElement::Ptr cardElement(const std::shared_ptr<KLVJSSignupTableSectionField>& field) {
    auto set = std::dynamic_pointer_cast<KLVJSSignupTableFieldSetCreditCard>(field);
    if (!set)
        return nullptr;
    auto members = set->fields();
    bool signup = members && members->name();
    auto& plugins = KLVFormElementPlugins::shared();
    auto& make = signup ? plugins.signupCardElement : plugins.paymentCardElement;
    if (!make) {
        platform::log("No card element is available for the " + describe(*field));
        return nullptr;
    }
    auto element = make(set);
    if (element)
        element->setHeight(signup ? kSignupCardHeight : kPaymentCardHeight);
    return element;
}

// Null here can be normal. The four grouped types give no element and no log line: card fields are
// sent to cardElement before this is called, and the reader details form collects image fields
// itself. An unknown type, or a value outside the enum, falls through to the log line.
QElement::Ptr elementForGenericField(const GenericFieldPtr& field) {
    switch (field->type()) {
    case KLVSignupFieldTypeText:
        return textElement(*field, false);
    case KLVSignupFieldTypeTextArea:
        return textElement(*field, true);
    case KLVSignupFieldTypeWebView:
        return webElement(*field);
    case KLVSignupFieldTypeDate:
        return dateElement(*field);
    case KLVSignupFieldTypeSelection:
        return selectionElement(*field);
    case KLVSignupFieldTypeUploadImage:
        return uploadImageElement(*field);
    case KLVSignupFieldTypeImage:
    case KLVSignupFieldTypeLabel:
    case KLVSignupFieldTypeDateMonthYear:
    case KLVSignupFieldTypeCreditCard:
        return nullptr;
    case KLVSignupFieldTypeUnknown:
        break;
    }
    platform::log("An unknown field type gives no element: " + describe(*field));
    return nullptr;
}

// Enabling applies to every element, but the optional flag and the message only to those that also
// derive from KLVEntryElementValidation, found by a cast across the class tree. An empty message
// is treated as none, so the element keeps what it had.
void applyGenericProperties(QElement& element, const GenericField& field) {
    element.setEnabled(!field.isDisabled());
    auto* entry = dynamic_cast<KLVEntryElementValidation*>(&element);
    if (!entry)
        return;
    auto validation = field.validation();
    entry->setIsOptional(validation->isOptional());
    auto message = validation->errorMessage();
    if (message && !message->empty())
        entry->setErrorMessage(message);
}

} // namespace

std::optional<Date> KLVSignupFormBuilder::defaultDate(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return std::nullopt;
    // The dash decides the format, so this comes before the number is parsed: "2024-01-15" goes to
    // the day formatter and "1700000000" goes on below.
    if (text->find('-') != std::string::npos)
        return NRVCashierDateFormatter::sharedInstance().dateForString(text,
                                                                       NRVCashierDateTypeDayOnly);
    long long seconds = 0;
    const char* end = text->data() + text->size();
    auto [stop, error] = std::from_chars(text->data(), end, seconds);
    // The whole text must be one number. "1700x" stops at the x, short of the end, and gives none,
    // as does a number too large for long long, which sets the error.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return secondsSince1970(static_cast<double>(seconds));
}

// A card field is recognised by its type before its class is looked at, because it needs the card
// plugins. Whichever path made the element, the shared settings are applied afterwards in one
// place, so the helpers above need not repeat them.
QElement::Ptr
KLVSignupFormBuilder::createElementField(const std::shared_ptr<KLVJSSignupTableSectionField>& f) {
    if (!f)
        return nullptr;
    auto generic = std::dynamic_pointer_cast<GenericField>(f);
    QElement::Ptr element;
    if (f->type() == KLVSignupFieldTypeCreditCard)
        element = cardElement(f);
    else if (generic)
        element = elementForGenericField(generic);
    else
        platform::log("A field that is neither generic nor a card set gives no element: " +
                      describe(*f));
    if (!element)
        return nullptr;
    // The element keeps its field record and takes the field's id as its key, so a change reported
    // through the action can be traced to the field.
    element->setObject(f);
    element->setControllerAction(std::string("entryElementDidChange:"));
    element->setKey(f->id());
    // A card set that is not a generic field skips this step and keeps the enabled state its
    // plugin gave it.
    if (generic)
        applyGenericProperties(*element, *generic);
    return element;
}

} // namespace payment
