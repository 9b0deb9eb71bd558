/*
 * Takes a step from its first screen to the server's next step. A pressed button goes through
 * handleSignupButton, which may first ask for confirmation, to handleAction, which pushes the next
 * screen, submits, pays or leaves. index_, dataArray_ and controllers_ share one numbering, that
 * of the step's screens, and the navigation callback corrects index_ when the user goes back. A
 * submit sends the merged dictionaries; an answer carrying a step creates a successor that takes
 * over the navigation controller, and other answers end in handleError. A navigation controller
 * must be set before screens can be pushed or replaced.
 */
#include "payment/dialogs/KLVDialogStepController.h"

#include "payment/NRVUIElements/ErrorAlertLocalization.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/ZUDNetworkActivityView.h"
#include "payment/checkout/KLVCheckoutScreens.h"
#include "payment/dialogs/KLVDialogAppearance.h"
#include "payment/dialogs/KLVDialogController.h"
#include "payment/dialogs/KLVImageUploadDialogController.h"
#include "payment/dialogs/KLVOwnerDialogController.h"
#include "payment/dialogs/KLVPollDialogController.h"
#include "payment/screens/KLVDialogStepControllerNavControllerProtocol.h"
#include "payment/webservice/JSONRPCConstants.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/ServerErrorRecords.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace payment {

namespace ui = platform::ui;

namespace {

// A text shorter than the prefix is simply unequal: compare clamps the length to what is there, so
// "tel" does not start with "tel:".
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The domain matters more than the code, which is -1 for all errors made here: showErrorAlert
// picks the alert's form by domain.
platform::Error signupError(const std::string& message) {
    return cashierWebService::errorWithDomain(kKLVSignupErrorDomain, -1, "Error", message);
}

std::string appString(const std::string& key) {
    return platform::Bundle::mainBundle().localizedString(key);
}

// Erases rather than replaces. The search resumes where the match was cut out, so "pay_pay_x" ends
// as "x". The text to remove must not be empty, because an empty match would be found at the same
// place forever.
std::string replacingAll(std::string text, const std::string& what) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.erase(at, what.size());
    }
    return text;
}

} // namespace

// Without a step the result has its services but no screens, and setupForSignupStep can be called
// on it later. The object has to be owned by a shared_ptr before the setup, which hands out
// weak_from_this.
KLVDialogStepController::Ptr
KLVDialogStepController::initWithStep(std::shared_ptr<KLVJSSignupStep> step, Services services) {
    auto controller = std::make_shared<KLVDialogStepController>();
    controller->services_ = services;
    if (step) {
        controller->setupForSignupStep(std::move(step));
    }
    return controller;
}

KLVDialogStepController::~KLVDialogStepController() = default;

std::string
KLVDialogStepController::actionNameOf(const std::shared_ptr<KLVJSSignupButton>& button) {
    std::string text = button ? button->action().value_or("") : "";
    // The characters pass through unsigned char because tolower is undefined for negative values,
    // which a plain char can hold outside ASCII. The whole text is lowered, including what follows
    // "tel:" or "mailto:".
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The step must not be null. This can be called again on the same object: index, results, screens
// and pressed buttons all start afresh.
void KLVDialogStepController::setupForSignupStep(std::shared_ptr<KLVJSSignupStep> step) {
    step_ = std::move(step);
    index_ = 0;
    dataArray_.clear();
    // One dictionary per screen has to exist before the first screen is set up, since that setup
    // reads dataArray_ at the screen's index.
    for (size_t i = 0; i < step_->screens().size(); ++i) {
        dataArray_.push_back(std::make_shared<Json>(Json::object()));
    }
    // Old controllers must go first: setupDialogControllerForScreenIndex leaves an index that
    // already has one alone, so the previous step's screen 0 would otherwise stay.
    controllers_.clear();
    pressed_ = Json::object();
    setupDialogControllerForScreenIndex(0);
    // After initWithStep there is no navigation controller yet, so nothing is set here; a
    // successor made by presentNextSignupStep already has one at this point.
    if (auto nav = navController()) {
        nav->setDelegate(weak_from_this());
    }
}

KLVDialogAppearance KLVDialogStepController::defaultAppearance() {
    KLVDialogAppearance appearance;
    appearance.tableTitleFont = KelvoFont::kelvoBoldFontOfSize(18);
    appearance.tableSubtitleFont = KelvoFont::kelvoFontOfSize(15);
    appearance.sectionTitleFont = KelvoFont::kelvoBoldFontOfSize(18);
    ui::Color grey = colorForStyle(18).value_or(ui::Color::black());
    appearance.tableTitleColor = grey;
    appearance.tableSubtitleColor = grey;
    appearance.entryTextColorDisabled = grey;
    appearance.sectionTitleColor = grey;
    appearance.backgroundColorEnabled = ui::Color::white(1);
    return appearance;
}

// Makes the controller of a screen at most once, so a screen visited again comes back with the
// same controller and dictionary. An index out of range, a null screen or a missing step leaves
// the map unchanged.
void KLVDialogStepController::setupDialogControllerForScreenIndex(unsigned long index) {
    auto screens = step_ ? step_->screens() : KLVJSSignupStep::ScreenList{};
    if (controllers_.count(index) || index >= screens.size() || !screens[index]) {
        return;
    }
    const auto& screen = screens[index];
    // The screen is given a weak reference to this object, because controllers_ owns the screen
    // and a strong one could close a cycle.
    auto controller = dialogControllerClassForScreen(*screen)(screen, weak_from_this());
    if (auto dialog = std::dynamic_pointer_cast<KLVDialogController>(controller)) {
        dialog->setAppearance(defaultAppearance());
        // The dialog shares this dictionary with dataArray_ instead of getting its own, so values
        // stored in it are found by mergedResultDictionary.
        dialog->setDataDict(dataArray_[index]);
        if (dialog->root()) {
            dialog->root()->bindToObject(*dataArray_[index]);
        }
        dialog->setSkipButton(step_->skipButton());
        // navigationControllerWillShowViewController reads this number back to set index_, so it
        // must be the key used in controllers_.
        dialog->setIndex(index);
        // Only the first screen gets the cancel button on the left of its bar.
        if (index == 0 && step_->cancelButton()) {
            // Weak, because the dialog's navigation item holds the button and the button holds
            // this closure; a strong pointer would keep the dialog alive through itself.
            std::weak_ptr<KLVDialogController> target = dialog;
            dialog->navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
                step_->cancelButton()->name().value_or(""), ui::BarButtonItemStyle::Bordered,
                [target](ui::BarButtonItem&) {
                    if (auto d = target.lock()) {
                        d->handleCancelButton();
                    }
                }));
        }
    }
    controllers_[index] = controller;
}

ui::ViewController::Ptr KLVDialogStepController::currentScreenController() const {
    auto found = controllers_.find(index_);
    return found == controllers_.end() ? nullptr : found->second;
}

// Virtual so that a derived kind is succeeded by its own kind; presentNextSignupStep creates
// successors only through here.
KLVDialogStepController::Ptr KLVDialogStepController::makeStepController() const {
    return std::make_shared<KLVDialogStepController>();
}

// Replaces this object with a successor for the given step. Without a navigation controller the
// successor is dropped on return, as nothing else owns it.
void KLVDialogStepController::presentNextSignupStep(std::shared_ptr<KLVJSSignupStep> step) {
    auto nav = navController();
    auto next = makeStepController();
    // Services and navigation controller go in before the setup, which builds the first screen and
    // registers the delegate with them.
    next->services_ = services_;
    next->nav_ = nav_;
    if (step) {
        next->setupForSignupStep(std::move(step));
    }
    if (!nav) {
        return;
    }
    // The successor becomes delegate before its screen is set, so it hears of that screen being
    // shown.
    nav->setDelegate(next);
    if (auto host = dynamic_cast<KLVDialogStepControllerNavControllerProtocol*>(nav.get())) {
        // A host such as KLVDialogNavigationController holds the current step controller strongly,
        // so this keeps the successor alive and lets go of the predecessor. The code after it uses
        // only local variables, not members.
        host->setCurrentDialogStepController(next);
    }
    if (auto first = next->currentScreenController()) {
        // The whole stack is replaced, not pushed onto, so the user cannot go back into a step
        // already answered.
        nav->setViewControllers({first}, true);
    }
}

// With three screens, index 1 moves on to 2, while a further call computes 3, finds no such screen
// and reports an error.
void KLVDialogStepController::presentNextSignupScreen() {
    unsigned long next = index_ + 1;
    if (!step_ || next >= step_->screens().size()) {
        // The index stays on the screen shown, so that the index keeps naming the top screen.
        handleError(signupError("No such screen: " + std::to_string(next)));
        return;
    }
    // The index moves before the push because currentScreenController looks up the controller by
    // index_.
    index_ = next;
    setupDialogControllerForScreenIndex(next);
    if (auto nav = navController(); nav && currentScreenController()) {
        nav->pushViewController(currentScreenController(), true);
    }
}

// Later screens win where keys repeat: {"a":1,"b":2} followed by {"b":3} gives {"a":1,"b":3}. The
// result is a new value, so callers can add keys or remove them without changing the screens'
// dictionaries.
Json KLVDialogStepController::mergedResultDictionary() const {
    Json merged = Json::object();
    for (const auto& results : dataArray_) {
        if (!results || !results->is_object()) {
            continue;
        }
        for (const auto& [key, value] : results->items()) {
            merged[key] = value;
        }
    }
    return merged;
}

// Confirmation comes first, then a directive, and the action is looked at only when there is no
// directive. The flag must be true for a confirmation to appear; the overload without it passes
// false.
void KLVDialogStepController::handleSignupButton(const std::shared_ptr<KLVJSSignupButton>& button,
                                                 bool presentConfirmationIfNeeded) {
    if (!button) {
        return;
    }
    auto confirmation = button->confirmation();
    if (presentConfirmationIfNeeded && confirmation && confirmation->show()) {
        auto alert = alertViewWithConfirmation(*confirmation, true, weak_from_this());
        // Kept weakly until the alert is dismissed; if the button is gone by then, nothing is
        // carried out.
        toConfirm_ = button;
        alert->show();
        return;
    }
    if (auto directive = button->directive()) {
        handleDirective(directive, button);
        return;
    }
    handleAction(actionNameOf(button), button);
}

void KLVDialogStepController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long index) {
    auto button = toConfirm_.lock();
    if (!button || index == alert.cancelButtonIndex()) {
        return;
    }
    // Cleared before the button is handled, so one confirmation carries it out once. Passing false
    // below keeps the same alert from coming up again.
    toConfirm_.reset();
    handleSignupButton(button, false);
}

ui::AlertView::Ptr
KLVDialogStepController::alertViewWithConfirmation(const KLVJSSignupConfirmation& confirmation,
                                                   bool canHandleConfirmedDirective,
                                                   std::weak_ptr<ui::AlertViewDelegate> delegate) {
    auto notification = confirmation.notification();
    std::string title = notification ? notification->title().value_or("") : "";
    std::string message = notification ? notification->message().value_or("") : "";
    if (!canHandleConfirmedDirective) {
        // The lone button takes the cancel button's place, so dismissing it counts as a cancel and
        // carries nothing out.
        return ui::AlertView::create(title, message, std::move(delegate),
                                     KLVSharedLocalizedString(std::string("OK")));
    }
    return ui::AlertView::create(title, message, std::move(delegate),
                                 confirmation.buttonTitleCancel().value_or(""),
                                 {confirmation.buttonTitleOk().value_or("")});
}

// Does nothing in this class, so a button with a directive has no effect here even if it also has
// an action. Derived kinds override it.
void KLVDialogStepController::handleDirective(const std::shared_ptr<KLVJSSignupDirective>&,
                                              const std::shared_ptr<KLVJSSignupButton>&) {}

// Expects the lower-cased name from actionNameOf, since the comparisons are exact. Unknown names,
// including the empty one of a button without an action, end in an error alert.
void KLVDialogStepController::handleAction(const std::string& action,
                                           const std::shared_ptr<KLVJSSignupButton>& sender) {
    std::string id = sender ? sender->id().value_or("") : "";
    if (action == "next_screen") {
        // Pressed ids add up over the step's screens: "more" on one screen and "send" on the next
        // are submitted as {"more":true,"send":true}.
        pressed_[id] = true;
        presentNextSignupScreen();
    } else if (action == "submit_all" || action == "skip") {
        pressed_[id] = true;
        Json results = mergedResultDictionary();
        results["buttons_pressed"] = pressed_;
        submit(std::move(results));
    } else if (action == "logout" || action == "go_to_login") {
        // Only "logout" forgets the remembered password; "go_to_login" logs out but keeps it.
        if (action == "logout" && services_.rememberedCredentials) {
            services_.rememberedCredentials->resetRememberedPassword();
        }
        webService().logoutWithCompletionBlock({});
    } else if (action == "dismiss" || action == "cancel") {
        if (auto screen = currentScreenController()) {
            screen->dismiss(true);
        }
    } else if (action == KLVOwnerDialogController::deleteOwnerButtonActionName()) {
        deleteOwner(sender);
    } else if (startsWith(action, "tel:") || startsWith(action, "mailto:")) {
        openURLAction(action);
    } else if (action == "pay_for_reader") {
        payForReader(sender);
    } else {
        handleError(signupError("No such button action: " + action));
    }
}

void KLVDialogStepController::openURLAction(const std::string& action) {
    if (auto url = platform::URL::fromString(action)) {
        platform::URLOpener::shared().openURL(*url);
    }
}

// The button's id is the index of the owner to delete. It has to be a number from end to end: "3"
// deletes element 3, while "3a" or an empty id does nothing, and the screen is then not popped
// either.
void KLVDialogStepController::deleteOwner(const std::shared_ptr<KLVJSSignupButton>& sender) {
    auto owners = std::dynamic_pointer_cast<KLVOwnerDialogController>(currentScreenController());
    std::string id = sender ? sender->id().value_or("") : "";
    long number = 0;
    auto [end, problem] = std::from_chars(id.data(), id.data() + id.size(), number);
    if (!owners || problem != std::errc() || end != id.data() + id.size()) {
        return;
    }
    owners->deleteElementAtIndex(number);
    if (auto nav = navController()) {
        nav->popViewController(true);
    }
}

NRVCashierWebService& KLVDialogStepController::webService() const {
    return services_.webService ? *services_.webService : NRVCashierWebService::defaultService();
}

void KLVDialogStepController::submit(Json results) {
    auto overlay = std::make_shared<ZUDNetworkActivityView>();
    overlay->show();
    // The callback holds the overlay strongly but this object weakly: if the flow has been closed
    // before the answer comes, the answer is dropped and the overlay is still taken down.
    std::weak_ptr<KLVDialogStepController> weak = weak_from_this();
    webService().getNextStepsWithFormResults(
        std::move(results), nullptr, step_ ? step_->sessionId() : std::nullopt,
        [weak, overlay](bool success, std::shared_ptr<KLVJSSignupStep> step,
                        const std::optional<platform::Error>& error) {
            auto self = weak.lock();
            if (!self) {
                overlay->dismiss();
                return;
            }
            // The locked pointer keeps this object alive throughout, even when handling the answer
            // makes the host release it in favour of a successor.
            self->handleAnswer(success, step, error);
            overlay->dismissWithSuccess(success && step);
        });
}

void KLVDialogStepController::handleAnswer(bool success,
                                           const std::shared_ptr<KLVJSSignupStep>& step,
                                           const std::optional<platform::Error>& error) {
    // Success without a step counts as a failure; with no error given, the default one is shown.
    if (success && step) {
        presentNextSignupStep(step);
        return;
    }
    platform::Error shown = error.value_or(cashierWebService::defaultError());
    if (auto fieldErrors = cashierWebService::fieldValidationErrors(shown);
        fieldErrors && !fieldErrors->empty()) {
        // Marking the fields does not replace the alert: handleError below still runs for the same
        // error.
        displayValidationErrors(*fieldErrors);
    }
    handleError(shown);
}

// The card's texts live only here and in the request being made; they are overwritten once
// the request has them.
class KLVDialogStepController::Submission {
public:
    explicit Submission(const Json& card) {
        for (auto [key, into] : {std::pair{"number", &number},
                                 {"cvv", &cvv},
                                 {"name", &name},
                                 {"expiration", &expiration}}) {
            // Only string values are taken. For {"number":"42","cvv":123} the number is "42" and
            // the cvv stays unset, as do missing keys or a card that is not an object.
            if (card.is_object() && card.contains(key) && card[key].is_string()) {
                *into = card[key].get_ref<const std::string&>();
            }
        }
    }
    ~Submission() {
        for (auto* text : {&number, &cvv, &name, &expiration}) {
            if (*text) {
                std::fill((*text)->begin(), (*text)->end(), '\0');
            }
        }
    }
    Submission(const Submission&) = delete;
    Submission& operator=(const Submission&) = delete;
    std::optional<std::string> number, cvv, name, expiration;
};

void KLVDialogStepController::payForReader(const std::shared_ptr<KLVJSSignupButton>& sender) {
    Json results = mergedResultDictionary();
    std::optional<Submission> card;
    if (auto found = results.find("credit_card"); found != results.end()) {
        card.emplace(*found);
        if (found->is_object()) {
            for (auto& [key, value] : found->items()) {
                if (value.is_string()) {
                    auto& text = value.get_ref<std::string&>();
                    std::fill(text.begin(), text.end(), '\0');
                }
            }
        }
        // The card leaves the results before the callback below copies them, so the submit that
        // follows the payment is sent without "credit_card".
        results.erase(found);
    } else {
        // A null value leaves all four texts unset, yet the optional is filled, so card can be
        // dereferenced below on both paths.
        card.emplace(Json());
    }
    std::string id = sender ? sender->id().value_or("") : "";
    pressed_[id] = true;
    results["buttons_pressed"] = pressed_;
    auto overlay = std::make_shared<ZUDNetworkActivityView>();
    overlay->show();
    // Strong, unlike in submit: a checkout that ends without an error must still lead to a submit,
    // even if the flow has released this object meanwhile.
    auto self = shared_from_this();
    // The checkout gets the button's id without its marker, "basic" for "pay_basic", while the
    // pressed buttons record the full id.
    webService().ecommerceCheckoutWithCardHoldeName(
        card->name, card->number, card->expiration, card->cvv, replacingAll(id, "pay_"),
        step_ ? step_->sessionId() : std::nullopt,
        [self, overlay, results](std::optional<std::string> code,
                                 const std::optional<platform::Error>& error) mutable {
            overlay->dismiss();
            if (error) {
                showStandardAlertView(*error);
                return;
            }
            // A missing code does not stop the flow; the results are then submitted without
            // "transaction_code".
            if (code) {
                results["transaction_code"] = *code;
            }
            self->submit(std::move(results));
        });
}

// Reaches the screens whose controllers have been made so far, including those below the top one.
// Every error is passed to every such dialog.
void KLVDialogStepController::displayValidationErrors(
    const std::vector<std::shared_ptr<KLVJSSignupError>>& errors) {
    for (const auto& [index, controller] : controllers_) {
        auto dialog = std::dynamic_pointer_cast<KLVDialogController>(controller);
        if (!dialog) {
            continue;
        }
        for (const auto& error : errors) {
            if (error) {
                dialog->markFieldError(*error);
            }
        }
    }
}

// Returns false only when there is no key window to show an alert in, which is what handleError
// relies on. The alerts made here have no delegate, so dismissing one never reaches the
// confirmation handling.
bool KLVDialogStepController::showErrorAlert(const platform::Error& error) {
    if (!ui::Window::keyWindow()) {
        return false;
    }
    if (error.domain == kKLVSignupErrorDomain) {
        ui::AlertView::create(alertTitle(error), alertMessage(error), {}, "OK")->show();
        return true;
    }
    if (error.domain == JSONRPCServerErrorDomain) {
        std::string message = alertMessage(error);
        auto fieldErrors = cashierWebService::fieldValidationErrors(error);
        if (fieldErrors && !fieldErrors->empty()) {
            // Field messages follow after a blank line, one per line: "Invalid" with "Bad zip" and
            // "Bad name" becomes "Invalid", an empty line, then the two. Fields without a text are
            // skipped.
            message += "\n";
            for (const auto& field : *fieldErrors) {
                if (auto text = field ? field->message() : std::nullopt; text && !text->empty()) {
                    message += "\n" + *text;
                }
            }
        }
        ui::AlertView::create(alertTitle(error), message, {}, appString("Okay"))->show();
        return true;
    }
    showStandardAlertView(error);
    return true;
}

void KLVDialogStepController::handleError(const platform::Error& error) {
    if (showErrorAlert(error)) {
        return;
    }
    // One substitute only: when it cannot be shown either, the log keeps the trace.
    auto substitute =
        signupError("There was an error while displaying an error: " + error.description);
    if (!showErrorAlert(substitute)) {
        platform::log("KLVDialogStepController: no alert could be shown for error " + error.domain +
                      " " + std::to_string(error.code));
    }
}

// Screen types other than the three tested get the plain KLVDialogController. A derived kind can
// override this to supply other controllers.
KLVDialogStepController::ControllerFactory
KLVDialogStepController::dialogControllerClassForScreen(const KLVJSSignupScreen& screen) const {
    if (screen.type() == KLVSignupScreenType::Owner) {
        return [](const auto& s, const auto& step) -> ui::ViewController::Ptr {
            return KLVOwnerDialogController::dialogControllerWithScreen(s, step);
        };
    }
    if (screen.type() == KLVSignupScreenType::Poll) {
        return [](const auto& s, const auto& step) -> ui::ViewController::Ptr {
            return KLVPollDialogController::dialogControllerWithScreen(s, step);
        };
    }
    if (screen.type() == KLVSignupScreenType::UploadImage) {
        return [](const auto& s, const auto& step) -> ui::ViewController::Ptr {
            return KLVImageUploadDialogController::dialogControllerWithScreen(s, step);
        };
    }
    return [](const auto& s, const auto& step) -> ui::ViewController::Ptr {
        return KLVDialogController::dialogControllerWithScreen(s, step);
    };
}

// Keeps index_ on the screen shown, also when the user goes back: from screen 2 to 1 it becomes 1,
// so the next "next_screen" leads to 2 again. Controllers that are not dialogs, or have no screen,
// leave it as it is.
void KLVDialogStepController::navigationControllerWillShowViewController(
    ui::NavigationController&, const ui::ViewController::Ptr& shown, bool) {
    auto dialog = std::dynamic_pointer_cast<KLVDialogController>(shown);
    if (dialog && dialog->screen()) {
        index_ = dialog->index();
    }
}

} // namespace payment
