/*
 * Runs a form with an e-mail and a phone field, each tied by a key to a form element that holds
 * and validates its text. loadView builds the views, then viewDidLoad finds the elements and
 * server buttons and fills the fields. Every edit is tried on the element first, and the elements
 * decide whether the send button is on. Sending ends any editing, checks the phone number, perhaps
 * asks the user through an alert, and then merges the values into the send button's directive for
 * the step controller. Skipping closes the checkout flow instead.
 */
#include "payment/screens/KLVPaymentReceiptRequestVC.h"

#include "payment/NRVUIElements/ImageViewResourceLoading.h"
#include "payment/NRVUIElements/KLVAnalytics.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/NRVLayout.h"
#include "payment/NRVUIElements/NRVWobble.h"
#include "payment/checkout/KLVPaymentRequest.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/forms/KLVSignupFormBuilder.h"
#include "payment/model/KLVJSSignupGenericTableScreen.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"
#include "payment/screens/KLVCheckoutScreenServices.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "platform/ui/BarButtonItem.h"

namespace payment {

namespace ui = platform::ui;
using ui::Color;

namespace {

const double kMargin = 20;
// These two strings are at once the keys of both maps, the names of the elements looked up in the
// form and the names of the parameters sent, so they cannot be changed in one place only.
const char* const kPhone = "phone";
const char* const kEmail = "email";

Color styleColor(KLVColorStyle style) {
    return colorForStyle(style).value_or(Color::black());
}

// Strips spaces, tabs and line ends from both ends and keeps inner blanks: for "  12 34 " the
// first other character is at 2 and the last at 6, so five characters, "12 34", remain. Text made
// only of blanks gives an empty string, which also avoids calling substr with npos.
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The byte offset of a position counted in UTF-16 code units.
size_t byteOffset(const std::string& text, size_t units) {
    size_t bytes = 0;
    while (bytes < text.size() && units > 0) {
        auto lead = static_cast<unsigned char>(text[bytes]);
        // The first byte of a UTF-8 character tells its length, so the loop steps over whole
        // characters.
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A four-byte character takes two UTF-16 units, the others one. For "é😀a" and 3 units, é
        // leaves 2 units at byte 2 and the emoji leaves 0 at byte 6, where the "a" starts. The min
        // keeps the unsigned count from wrapping when a position falls inside such a pair.
        units -= std::min(units, size_t(length == 4 ? 2 : 1));
        bytes += length;
    }
    // A character cut off at the end of the text could push the count past it; the clamp keeps the
    // result valid for substr.
    return std::min(bytes, text.size());
}

} // namespace

std::shared_ptr<KLVPaymentReceiptRequestVC> KLVPaymentReceiptRequestVC::dialogControllerWithScreen(
    std::shared_ptr<KLVJSSignupScreen> screen,
    std::weak_ptr<KLVCheckoutStepController> stepController) {
    auto vc = std::make_shared<KLVPaymentReceiptRequestVC>();
    vc->screen_ = std::move(screen);
    vc->stepController_ = std::move(stepController);
    return vc;
}

// Like the three accessors below, it calls view() first so that loadView has set the pointer
// before it is dereferenced.
ui::TextField& KLVPaymentReceiptRequestVC::emailTextField() {
    view();
    return *emailTextField_;
}
ui::TextField& KLVPaymentReceiptRequestVC::phoneTextField() {
    view();
    return *phoneTextField_;
}
KLVButton& KLVPaymentReceiptRequestVC::okButton() {
    view();
    return *okButton_;
}
ui::Label& KLVPaymentReceiptRequestVC::subTitleLabel() {
    view();
    return *subTitleLabel_;
}

void KLVPaymentReceiptRequestVC::loadView() {
    ViewController::loadView();
    scroll_ = ui::make<ui::ScrollView>();
    imageViewTop_ = ui::make<ui::ImageView>();
    imageViewTop_->setContentMode(ui::ContentMode::ScaleAspectFit);
    subTitleLabel_ = ui::make<ui::Label>();
    subTitleLabel_->setNumberOfLines(0);
    subTitleLabel_->setTextAlignment(ui::TextAlignment::Center);
    emailTextField_ = ui::make<ui::TextField>();
    phoneTextField_ = ui::make<ui::TextField>();
    okButton_ = KLVButton::buttonWithStyle(1);
    reprintReceiptButton_ = KLVButton::buttonWithStyle(2);
    // The controller owns the controls and the controls own their handlers, so a strong pointer in
    // a handler would form a cycle and keep the screen alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    okButton_->addAction(ui::ControlEvent::TouchUpInside, [weak](auto&) {
        if (auto self = std::static_pointer_cast<KLVPaymentReceiptRequestVC>(weak.lock())) {
            self->okButtonPushed();
        }
    });
    for (auto* field : {emailTextField_.get(), phoneTextField_.get()}) {
        field->addAction(ui::ControlEvent::EditingChanged, [weak](auto&) {
            if (auto self = std::static_pointer_cast<KLVPaymentReceiptRequestVC>(weak.lock())) {
                self->updateButtonsAndCheckmarks();
            }
        });
    }
    for (const ui::View::Ptr& part :
         {ui::View::Ptr(imageViewTop_), ui::View::Ptr(subTitleLabel_),
          ui::View::Ptr(emailTextField_), ui::View::Ptr(phoneTextField_), ui::View::Ptr(okButton_),
          ui::View::Ptr(reprintReceiptButton_)}) {
        scroll_->addSubview(part);
    }
    view().addSubview(scroll_);
    setScrollView(scroll_);
}

void KLVPaymentReceiptRequestVC::viewDidLoad() {
    KLVKeyboardAdjustingVC::viewDidLoad();
    // Has to come before the titles are set, because it fills root_ and send_, which they are read
    // from.
    setupEntryElementsForScreen();
    setTitle(root_ ? root_->title().value_or("") : "");
    std::string message = screen_ ? screen_->messageUpper().value_or("") : "";
    std::string lower = screen_ ? screen_->messageLower().value_or("") : "";
    if (!lower.empty()) {
        // The line break goes in only between two texts: "A" and "B" become two lines, while "B"
        // alone stays one line without a blank one above it.
        message += (message.empty() ? "" : "\n") + lower;
    }
    subTitleLabel_->setText(message);
    subTitleLabel_->setTextColor(styleColor(18));
    okButton_->setTitle(send_ ? send_->name() : std::nullopt);
    okButton_->setStyle(1);
    reprintReceiptButton_->setTitle(
        KLVSharedLocalizedString(std::string("ZUDReceiptReprintButtonText")));
    reprintReceiptButton_->setStyle(2);
    reprintReceiptButton_->setHidden(true);
    for (auto* field : {emailTextField_.get(), phoneTextField_.get()}) {
        field->setBackgroundColor(Color::white(1.0));
        field->layer().setCornerRadius(4.0);
        field->setFont(KelvoFont::kelvoBoldFontOfSize(16));
    }
    view().setBackgroundColor(styleColor(2));
    // The shared picture goes in first, so the view has an image before the server's address, if
    // there is one, is handed to the loader.
    imageViewTop_->setImage(kelvoSharedImageNamed("payment-receipt-titleIcon"));
    if (auto address = screen_ ? screen_->successImageURLString() : std::nullopt) {
        updateWithImageFromURLString(imageViewTop_, *address, true, {}, nullptr);
    }
    navigationItem().setHidesBackButton(true);
}

// For a screen that is not a generic table it returns at once: root_, send_ and both maps stay
// empty, the title is blank and the send button stays off.
void KLVPaymentReceiptRequestVC::setupEntryElementsForScreen() {
    auto table = std::dynamic_pointer_cast<KLVJSSignupGenericTableScreen>(screen_);
    if (!table) {
        return;
    }
    root_ = KLVSignupFormBuilder::genericTableElementWith(table);
    // Must be filled before setupViewsWithKey, which dereferences the entry for its key without a
    // check.
    textFields_ = {{kPhone, phoneTextField_}, {kEmail, emailTextField_}};
    for (const char* key : {kPhone, kEmail}) {
        auto element =
            root_ ? std::dynamic_pointer_cast<QEntryElement>(root_->elementWithKey(key)) : nullptr;
        // A key whose element is absent or is not an entry element gets no map entry, so its field
        // is hidden and it does not count in the validity check.
        if (element) {
            entryElements_[key] = element;
        }
    }
    skip_ = screen_->buttonForRef(std::string("skip_receipt_button"));
    send_ = screen_->buttonForRef(std::string("send_success_receipt_button"));
    for (const char* key : {kPhone, kEmail}) {
        auto it = entryElements_.find(key);
        setupViewsWithKey(key, it == entryElements_.end() ? nullptr : it->second);
    }
    if (skip_) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
            skip_->name().value_or(""), ui::BarButtonItemStyle::Bordered, [weak](auto&) {
                if (auto self = std::static_pointer_cast<KLVPaymentReceiptRequestVC>(weak.lock())) {
                    self->skip();
                }
            }));
    }
}

// Shows, fills and connects one field, or hides it when the form has no element for the key.
void KLVPaymentReceiptRequestVC::setupViewsWithKey(const std::string& key,
                                                   const std::shared_ptr<QEntryElement>& element) {
    auto& field = *textFields_[key];
    if (!element) {
        field.setHidden(true);
        return;
    }
    field.setPlaceholder(element->placeholder().value_or(""));
    field.setText(element->textValue().value_or(""));
    auto request = checkoutPaymentManager(*this).paymentRequest();
    // The element's own value wins; the address known from the payment request only fills a field
    // that would otherwise be empty.
    if (field.text().empty() && request) {
        field.setText(key == kPhone ? request->receiptPhoneNumber()
                                    : request->receiptEmailAddress());
    }
    field.setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    if (element->enabled()) {
        // Run by hand to copy the prefilled text into the element, since validation reads the
        // elements and not the fields. A prefill that fails the check is therefore coloured and
        // wobbles before the user has typed anything.
        textFieldDidEndEditing(field);
    } else {
        field.setEnabled(false);
    }
}

// Finds the key by comparing field addresses and returns null for a foreign field or one without
// an element; callers must check.
std::shared_ptr<QEntryElement>
KLVPaymentReceiptRequestVC::elementForTextField(const ui::TextField& field) const {
    for (const auto& [key, candidate] : textFields_) {
        if (candidate.get() == &field) {
            auto it = entryElements_.find(key);
            return it == entryElements_.end() ? nullptr : it->second;
        }
    }
    return nullptr;
}

void KLVPaymentReceiptRequestVC::viewWillAppear(bool animated) {
    KLVKeyboardAdjustingVC::viewWillAppear(animated);
    // viewDidLoad does not work out the send button's state, so this gives it its first value from
    // the prefilled elements.
    updateButtonsAndCheckmarks();
}

void KLVPaymentReceiptRequestVC::viewDidAppear(bool animated) {
    KLVKeyboardAdjustingVC::viewDidAppear(animated);
    reportToAnalytics(
        [](KLVAnalytics& a) { a.updateCurrentScreen(KLVAnalyticsScreenReceiptRequest); });
}

void KLVPaymentReceiptRequestVC::viewWillDisappear(bool animated) {
    KLVKeyboardAdjustingVC::viewWillDisappear(animated);
    emailTextField_->resignFirstResponder();
    phoneTextField_->resignFirstResponder();
}

// Picture, message, the two fields and the send button, below the summary bar.
void KLVPaymentReceiptRequestVC::viewDidLayoutSubviews() {
    KLVKeyboardAdjustingVC::viewDidLayoutSubviews();
    auto b = view().bounds();
    scroll_->setFrame(b);
    auto* nav = paymentNavigationController();
    // With no summary bar and no inset y starts at 20: picture at 20, message at 110, fields at
    // 180 and 234, send button at 298, and a content height of 418. A hidden field takes no row,
    // so what follows moves up by 54.
    double y = (nav ? nav->transactionSummaryViewHeightIncludingFlap(true) : 0) +
               topLayoutInset_NRV(*this) + kMargin;
    double width = std::max(0.0, b.width() - 2 * kMargin);
    imageViewTop_->setFrame({kMargin, y, width, 80});
    subTitleLabel_->setFrame({kMargin, y + 90, width, 60});
    y += 160;
    for (auto* field : {emailTextField_.get(), phoneTextField_.get()}) {
        if (!field->isHidden()) {
            field->setFrame({kMargin, y, width, 44});
            y += 54;
        }
    }
    okButton_->setFrame({kMargin, y + 10, width, 50});
    reprintReceiptButton_->setFrame({kMargin, y + 70, width, 50});
    scroll_->setContentSize({b.width(), y + 130});
}

// A screen without a send button cannot send anything, so its button stays off.
void KLVPaymentReceiptRequestVC::updateButtonsAndCheckmarks() {
    // Every element must pass, including an empty one, whose emptiness is passed along to the
    // check. The joined text then requires that at least one field is filled: an e-mail address
    // with an empty phone number will do if both elements accept their text.
    bool valid = send_ && !entryElements_.empty();
    std::string all;
    for (const auto& [key, element] : entryElements_) {
        std::string text = element->textValue().value_or("");
        valid = valid && element->isValidInputDuringEntry(false, !text.empty());
        all += text;
    }
    okButton_->setEnabled(valid && !all.empty());
}

// Called before the field changes, so it builds the text as it would become and tries it on the
// element. If the element accepts, it already holds the new text when the EditingChanged handler
// reads it.
bool KLVPaymentReceiptRequestVC::textFieldShouldChangeCharactersInRange(
    ui::TextField& field, ui::TextRange range, const std::string& replacement) {
    auto element = elementForTextField(field);
    if (!element) {
        return true;
    }
    std::string text = field.text();
    size_t start = byteOffset(text, range.location);
    // The length is counted on from start, not from the beginning of the text. Replacing one unit
    // at position 1 of "123" by "9" gives start 1, end 2 and the text "193".
    size_t end = start + byteOffset(text.substr(start), range.length);
    std::string changed = text.substr(0, start) + replacement + text.substr(end);
    // Typing takes away the colour 10 that a failed check at the end of editing leaves behind.
    field.setTextColor(styleColor(18));
    auto old = element->textValue();
    element->setTextValue(changed);
    if (!element->isValidInputDuringEntry(true, true)) {
        wobble(field);
        // The edit is refused, so the element must go back to the text the field still shows.
        element->setTextValue(old);
        return false;
    }
    return true;
}

bool KLVPaymentReceiptRequestVC::textFieldShouldReturn(ui::TextField& field) {
    if (&field == emailTextField_.get()) {
        phoneTextField_->becomeFirstResponder();
        return false;
    }
    okButtonPushed();
    return true;
}

// Unlike the check during typing, this one keeps text that fails and only marks it, so the user
// can correct it.
void KLVPaymentReceiptRequestVC::textFieldDidEndEditing(ui::TextField& field) {
    auto element = elementForTextField(field);
    if (!element) {
        return;
    }
    element->setTextValue(field.text());
    bool valid = element->isValidInputDuringEntry(false, !field.text().empty());
    if (!valid) {
        wobble(field);
    }
    field.setTextColor(styleColor(valid ? 18 : 10));
}

// The choice is made on the first call and kept, so the elements must be set up before that. The
// phone element's own specification is used if it has one; otherwise the shared validator serves.
ZUDPhoneNumberValidator& KLVPaymentReceiptRequestVC::phoneNumberValidator() {
    if (validator_) {
        return *validator_;
    }
    auto it = entryElements_.find(kPhone);
    auto field =
        it == entryElements_.end()
            ? nullptr
            : std::dynamic_pointer_cast<KLVJSSignupTableSectionGenericField>(it->second->object());
    auto spec = field && field->validation() ? field->validation()->phoneSpec() : nullptr;
    if (spec) {
        ownValidator_ = std::make_unique<ZUDPhoneNumberValidator>(spec);
        validator_ = ownValidator_.get();
    } else {
        validator_ = &ZUDPhoneNumberValidator::sharedInstance();
    }
    return *validator_;
}

std::string KLVPaymentReceiptRequestVC::phoneNumberString() const {
    return trimmed(phoneTextField_->text());
}

void KLVPaymentReceiptRequestVC::okButtonPushed() {
    // Ending the editing first lets textFieldDidEndEditing copy the final text into the elements,
    // from which askForReceipt collects the values.
    emailTextField_->resignFirstResponder();
    phoneTextField_->resignFirstResponder();
    const std::string phone = phoneNumberString();
    // An empty number needs no check, since a receipt by e-mail alone is allowed.
    if (phone.empty() ||
        phoneNumberValidator().isValidPhoneNumberStringForUserCountryFromString(phone)) {
        askForReceipt();
        return;
    }
    auto alert = phoneNumberValidator().alertViewReceiptForPhoneNumberString(phone);
    if (alert) {
        alert->setTag(kPhoneAlertTag);
        alert->setDelegate(std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()));
        alert->show();
    }
}

void KLVPaymentReceiptRequestVC::alertViewDidDismissWithButtonIndex(ui::AlertView& alert,
                                                                    long index) {
    if (alert.tag() != kPhoneAlertTag) {
        return;
    }
    if (index == alert.cancelButtonIndex()) {
        phoneTextField_->becomeFirstResponder();
    } else {
        // Any button but cancel means the user insists on the number although the check refused
        // it.
        askForReceipt();
    }
}

void KLVPaymentReceiptRequestVC::askForReceipt() {
    reportToAnalytics([](KLVAnalytics& a) {
        a.logEvent(KLVAnalyticsEventReceiptRequest, KLVAnalyticsActionReceiptSent, {}, {});
    });
    auto directive = send_ ? send_->directive() : nullptr;
    auto* nav = paymentNavigationController();
    if (!directive || !nav) {
        return;
    }
    Json params = directive->paramsMutableCopy();
    // The form's values are laid over the directive's own parameters first, so the phone and
    // e-mail corrections below have the last word.
    if (root_) {
        root_->fetchValueIntoObject(params);
    }
    const std::string typed = phoneNumberString();
    // If the validator cannot bring the number into its standard form, it goes out as typed, only
    // trimmed.
    std::string phone =
        phoneNumberValidator().sanitizedPhoneNumberStringForUserCountryFromString(typed).value_or(
            typed);
    // An unused address is left out of the parameters altogether and not sent as an empty value.
    if (phone.empty()) {
        params.erase(kPhone);
    } else {
        params[kPhone] = phone;
    }
    auto email = params.find(kEmail);
    if (email != params.end() &&
        (!email->is_string() || email->get_ref<const std::string&>().empty())) {
        params.erase(kEmail);
    }
    // The button carries this same directive, so the parameters must be in place before the button
    // is handed over.
    directive->setParams(params);
    if (auto step = nav->currentCheckoutStepController()) {
        step->handleSignupButton(send_, false);
    }
}

// Carries out no directive: skip_ supplies only the label of the bar button, and the whole
// checkout flow is closed.
void KLVPaymentReceiptRequestVC::skip() {
    reportToAnalytics([](KLVAnalytics& a) {
        a.logEvent(KLVAnalyticsEventReceiptRequest, KLVAnalyticsActionReceiptSkipped, {}, {});
    });
    if (auto* nav = paymentNavigationController()) {
        nav->dismissCheckoutFlow();
    }
}

} // namespace payment
