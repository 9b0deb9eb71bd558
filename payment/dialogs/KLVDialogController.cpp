/*
 * Turns a screen record into a form and passes what the user does there on to the step controller.
 * Loading the view picks title or progress bar, adds the skip button and sorts the elements into
 * buttons and entries; each appearance then refreshes hidden sections, header and button states. A
 * button tap collects the answers into the shared dictionary, asks for confirmation if the button
 * wants it, and ends in internalHandleButton. Step, screen and dictionary are held weakly, so
 * their owners must keep them alive and methods check for null before using them.
 */
#include "payment/dialogs/KLVDialogController.h"

#include "payment/NRVUIElements/KLVAppearance.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/dialogs/KLVDialogStepController.h"
#include "payment/dialogs/KLVPaymentCreditCardElement.h"
#include "payment/dialogs/KLVPlaceholderText.h"
#include "payment/dialogs/KLVSignupCreditCardElement.h"
#include "payment/dialogs/KLVSignupImageElement.h"
#include "payment/dialogs/ZUDWebInlineElement.h"
#include "payment/forms/KLVSignupFormBuilder.h"
#include "payment/forms/QBooleanElement.h"
#include "payment/forms/QButtonElement.h"
#include "payment/forms/QEntryElement.h"
#include "payment/model/KLVJSSignupTableSection.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"
#include "payment/model/KLVJSSwitchControl.h"
#include "payment/screens/KLVAutocenteringProgressView.h"
#include "payment/screens/KLVDialogStepControllerNavControllerProtocol.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace payment {

namespace ui = platform::ui;

namespace {

// Exactly the library's text entry, not the kinds made from it.
bool isPlainEntry(const QElement& element) {
    // A dynamic_cast would also match derived kinds such as the card row, and the section code
    // would then change their optional flag too.
    return typeid(element) == typeid(QEntryElement);
}

// The title and subtitle, centred in whatever width the table gives the header.
class HeaderView : public ui::View {
public:
    using ui::View::View;
    void layoutSubviews() override {
        double top = 10;
        // Leaves 10 points on each side: a width of 320 gives labels of 300, and a header narrower
        // than 20 gives 0 instead of a negative width.
        double width = std::max(0.0, bounds().width() - 20);
        for (const auto& label : subviews()) {
            double height = label->sizeThatFits({width, 0}).height;
            label->setFrame({10, top, width, height});
            top += height + 10;
        }
    }
};

std::shared_ptr<KLVJSSignupButton> buttonRecordOf(const QElement& element) {
    return std::dynamic_pointer_cast<KLVJSSignupButton>(element.object());
}

// The form of a screen, with the package's card rows, web rows and reader pictures plugged in.
QRootElement::Ptr formForScreen(const std::shared_ptr<KLVJSSignupScreen>& screen) {
    // The element kinds are registered before the builder runs, so that it can use them for this
    // very form.
    KLVSignupCreditCardElement::registerWithFormBuilder();
    KLVPaymentCreditCardElement::registerWithFormBuilder();
    ZUDWebInlineElement::registerWithFormBuilder();
    KLVSignupImageElement::registerWithFormBuilder();
    return KLVSignupFormBuilder::rootForScreen(screen);
}

} // namespace

KLVDialogController::Ptr
KLVDialogController::dialogControllerWithScreen(const std::shared_ptr<KLVJSSignupScreen>& screen,
                                                std::weak_ptr<KLVDialogStepController> step) {
    return std::make_shared<KLVDialogController>(screen, std::move(step));
}

// A root passed in is used as it is, and formForScreen with its registrations does not run. The
// screen is kept only as a weak reference, so the caller must own it for as long as screen() is
// expected to answer.
KLVDialogController::KLVDialogController(const std::shared_ptr<KLVJSSignupScreen>& screen,
                                         std::weak_ptr<KLVDialogStepController> stepController,
                                         QRootElement::Ptr root)
    : QDialogController(root ? std::move(root) : formForScreen(screen)),
      step_(std::move(stepController)), screen_(screen) {
    registerActions();
}

KLVDialogController::~KLVDialogController() = default;

std::shared_ptr<KLVDialogController> KLVDialogController::self() {
    // Works only once a shared_ptr owns the controller, so it must not be called from the
    // constructor; registerActions therefore captures the plain pointer instead.
    return std::static_pointer_cast<KLVDialogController>(shared_from_this());
}

// Ties action names to methods. An element reaches its handler by the exact name, as the skip
// element made in viewDidLoad does with "handleSkipButton:", so a name changed here must change
// there too.
void KLVDialogController::registerActions() {
    // The handlers run while the controller runs them, so a plain pointer is safe here.
    setAction("handleButton:", [this](QElement& e) { handleButton(e); });
    setAction("handleSwitch:", [this](QElement& e) { handleSwitch(e); });
    setAction("entryElementDidChange:", [this](QElement& e) { entryElementDidChange(&e); });
    setAction("handleSkipButton:", [this](QElement&) { handleSkipButton(); });
}

std::string KLVDialogController::parsedStringForFormatString(const std::string& text,
                                                             const Json& dataDict) {
    return fillPlaceholders(text, dataDict);
}

void KLVDialogController::viewDidLoad() {
    updateContentInsets();
    QDialogController::viewDidLoad();
    auto step = stepController();
    auto nav = step ? step->navController() : nullptr;
    // The navigation host may decide where the title goes; no answer keeps the current setting.
    // This has to be settled before the title and the progress bar are placed, as both depend on
    // it.
    if (auto host = dynamic_cast<KLVDialogStepControllerNavControllerProtocol*>(nav.get())) {
        if (auto answer = host->viewControllerShouldShowTitleInNavigationItem(*this)) {
            showTitleInNavigationItem_ = *answer;
        }
    }
    if (auto* table = dialogTableView()) {
        table->setBackgroundColor(colorForStyle(2).value_or(ui::Color::white(1)));
    }
    // The skip section joins the form before the loops below, so its button is collected and
    // validated like those that came with the screen.
    if (auto skip = skipButton(); skip && root()) {
        auto element = KLVSignupFormBuilder::createButtonSection(skip);
        element->setControllerAction(std::string("handleSkipButton:"));
        auto section = std::make_shared<QSection>();
        section->addElement(element);
        root()->addSection(section);
    }
    // allElementIterator fills this list again further down; without clearing, a second load would
    // list the buttons twice.
    buttons_.clear();
    std::string title = root() ? root()->title().value_or("") : "";
    setTitle(showTitleInNavigationItem_ ? title : "");
    if (!showTitleInNavigationItem_) {
        navigationItem().setTitle("");
    }
    navigationItem().setLeftBarButtonItem(navigationItem().leftBarButtonItem());
    updateRightBarButton();
    placeProgressBar();
    if (root()) {
        // Sections go first: those with toggle conditions are hidden here, and the final
        // updateHiddenSections shows the ones whose conditions the initial values already meet.
        for (const auto& section : root()->sections()) {
            allSectionIterator(section);
        }
        for (const auto& section : root()->sections()) {
            for (const auto& element : section->elements()) {
                allElementIterator(element);
            }
        }
    }
    updateHiddenSections();
}

void KLVDialogController::updateRightBarButton() {
    auto element = root()
                       ? std::dynamic_pointer_cast<QButtonElement>(root()->rightBarButtonElement())
                       : nullptr;
    if (!element) {
        return;
    }
    // The controller's own navigation item keeps this handler, so a strong pointer in it would
    // form a cycle and the controller would never be released.
    std::weak_ptr<KLVDialogController> weak = self();
    auto item = std::make_shared<ui::BarButtonItem>(
        element->title().value_or(""), ui::BarButtonItemStyle::Bordered, [weak](auto&) {
            if (auto controller = weak.lock()) {
                controller->handleProminentButton();
            }
        });
    item->setEnabled(element->enabled());
    navigationItem().setRightBarButtonItem(item);
}

void KLVDialogController::placeProgressBar() {
    auto shown = screen();
    // No bar is made without a screen, for a progress of zero or less, or when the navigation item
    // shows the title.
    if (!shown || shown->progress().value_or(0) <= 0 || showTitleInNavigationItem_) {
        return;
    }
    auto bar = std::make_shared<ui::ProgressView>(ui::ProgressViewStyle::Bar);
    // The screen gives progress in percent and the bar takes a fraction, so 100 becomes 1, a full
    // bar.
    bar->setProgress(*shown->progress() / 100);
    bar->setTrackTintColor(colorForStyle(5).value_or(ui::Color::white(0.85)));
    auto container = std::make_shared<KLVAutocenteringProgressView>();
    container->setFrame({0, 0, 300, 19});
    container->setProgressView(bar);
    // When this controller is already on top of the stack, the bar is parked, fully transparent,
    // until viewDidAppear installs it and fades it in. Otherwise it becomes the title view at
    // once.
    auto* nav = navigationController();
    if (nav && nav->topViewController().get() == this) {
        container->setAlpha(0);
        klvTitleView_ = container;
    } else {
        navigationItem().setTitleView(container);
    }
}

void KLVDialogController::updateContentInsets() {
    auto step = stepController();
    auto nav = step ? step->navController() : nullptr;
    auto inset = dynamic_cast<ZUDNavigationControllerWithContentInset*>(nav.get());
    if (!inset || !dialogTableView()) {
        return;
    }
    ui::EdgeInsets insets = inset->subViewControllerContentInsets();
    // Four zeros count as no wish from the container and leave the table's inset alone.
    if (insets.top || insets.left || insets.bottom || insets.right) {
        dialogTableView()->setContentInset(insets);
    }
}

void KLVDialogController::allElementIterator(const QElement::Ptr& element) {
    // The button test comes first, so an element that passes it is only listed for validation;
    // other entries report the end of an edit to this controller through the delegate.
    if (std::dynamic_pointer_cast<QButtonElement>(element)) {
        buttons_.push_back(element);
    } else if (auto entry = std::dynamic_pointer_cast<QEntryElement>(element)) {
        entry->setDelegate(std::static_pointer_cast<QEntryElementDelegate>(self()));
    }
}

void KLVDialogController::allSectionIterator(const QSection::Ptr& section) {
    auto record = std::dynamic_pointer_cast<KLVJSSignupTableSection>(section->object());
    if (!record || record->toggleConditions().empty()) {
        return;
    }
    // A conditional section starts hidden, and its plain entries become optional so that an empty
    // field nobody can see does not keep the form invalid. toggleSection restores the field's own
    // setting when the section is shown.
    toggled_.push_back(section);
    section->setHidden(true);
    for (const auto& element : section->elements()) {
        if (isPlainEntry(*element)) {
            std::static_pointer_cast<QEntryElement>(element)->setIsOptional(true);
        }
    }
}

void KLVDialogController::viewWillAppear(bool animated) {
    // Hidden flags are brought up to date before the reload, so the table draws the right sections
    // the first time.
    updateHiddenSections();
    reloadData();
    QDialogController::viewWillAppear(animated);
    if (auto* table = dialogTableView()) {
        table->setTableHeaderView(tableHeaderView());
    }
    // With no element given, this only recomputes the button states and lifts no error mark.
    entryElementDidChange(nullptr);
}

void KLVDialogController::viewDidAppear(bool animated) {
    QDialogController::viewDidAppear(animated);
    // The parked bar is handed over once, as the pointer is reset. On later appearances the
    // animation runs from 1 to 1 and shows nothing.
    if (klvTitleView_) {
        klvTitleView_->setAlpha(0);
        navigationItem().setTitleView(klvTitleView_);
        klvTitleView_.reset();
    }
    if (auto titleView = navigationItem().titleView()) {
        ui::View::animate(std::chrono::milliseconds(250), [titleView] { titleView->setAlpha(1); });
    }
}

platform::ui::View::Ptr KLVDialogController::tableHeaderView() {
    auto* table = dialogTableView();
    if (!table || !root()) {
        return nullptr;
    }
    // Before its first layout the table has no width yet; the screen's view already has one.
    double tableWidth =
        table->bounds().width() > 0 ? table->bounds().width() : view().bounds().width();
    double width = tableWidth - 20;
    auto step = stepController();
    // Without a step the values are empty, so placeholders in title and subtitle vanish from the
    // text instead of being filled.
    Json values = step ? step->mergedResultDictionary() : Json::object();
    std::vector<std::shared_ptr<ui::Label>> labels;
    auto label = [&](const std::optional<std::string>& text, const ui::Font& font,
                     const ui::Color& color) {
        auto made = std::make_shared<ui::Label>();
        made->setNumberOfLines(0);
        made->setTextAlignment(ui::TextAlignment::Center);
        made->setBackgroundColor(ui::Color::clear());
        made->setText(parsedStringForFormatString(text.value_or(""), values));
        made->setFont(font);
        made->setTextColor(color);
        // Labels are stacked with gaps of 10. If the title is 22 high it spans 10 to 32 and the
        // subtitle starts at 42; with a height of 18 that one ends at 60, and the header becomes
        // 70 high. HeaderView repeats the same steps when its width changes.
        double top = labels.empty() ? 10 : labels.back()->frame().maxY() + 10;
        double height = made->sizeThatFits({width, 0}).height;
        made->setFrame({10, top, width, height});
        labels.push_back(made);
    };
    // The title appears either in the navigation item or here, not in both.
    if (!showTitleInNavigationItem_ && !root()->title().value_or("").empty()) {
        label(root()->title(), appearance_.tableTitleFont, appearance_.tableTitleColor);
    }
    if (!root()->subtitle().value_or("").empty()) {
        label(root()->subtitle(), appearance_.tableSubtitleFont, appearance_.tableSubtitleColor);
    }
    if (labels.empty()) {
        return nullptr;
    }
    auto header = std::make_shared<HeaderView>(
        ui::Rect{0, 0, tableWidth, labels.back()->frame().maxY() + 10});
    header->setBackgroundColor(ui::Color::clear());
    for (const auto& made : labels) {
        header->addSubview(made);
    }
    return header;
}

void KLVDialogController::handleButton(QElement& element) {
    // The open edit is ended before the form is read below, so its field is no longer being edited
    // when the values are collected.
    if (isViewLoaded() && view().window()) {
        if (auto* responder = view().window()->firstResponder()) {
            responder->resignFirstResponder();
        }
    }
    // If the owner of the dictionary is gone, no answers are collected, but the button is still
    // carried out.
    if (auto into = dataDict(); into && root()) {
        root()->fetchValueIntoObject(*into);
    }
    auto button = buttonRecordOf(element);
    auto confirmation = button ? button->confirmation() : nullptr;
    if (confirmation && confirmation->show()) {
        showConfirmation(element.shared_from_this(), *button);
        return;
    }
    internalHandleButton(element);
}

void KLVDialogController::showConfirmation(const std::shared_ptr<QElement>& element,
                                           const KLVJSSignupButton& button) {
    // The alert is also told whether the button's action can be performed here, which matters for
    // mail and phone links.
    auto alert = KLVDialogStepController::alertViewWithConfirmation(
        *button.confirmation(), canPerformAction(button.action().value_or("")),
        std::static_pointer_cast<ui::AlertViewDelegate>(self()));
    // Keeps the element alive while the alert is up. Skip and cancel elements are made for a
    // single tap and have no other owner once handleButton returns.
    clickedButton_ = element;
    alert->show();
}

void KLVDialogController::alertViewWillDismissWithButtonIndex(ui::AlertView& alert, long index) {
    // A local copy is needed because internalHandleButton resets clickedButton_ first and then
    // goes on using the element by reference.
    auto clicked = clickedButton_;
    if (index == alert.cancelButtonIndex() || !clicked) {
        return;
    }
    internalHandleButton(*clicked);
}

void KLVDialogController::internalHandleButton(QElement& element) {
    clickedButton_.reset();
    auto button = buttonRecordOf(element);
    if (auto step = stepController(); step && button) {
        step->handleSignupButton(button);
    }
}

void KLVDialogController::handleProminentButton() {
    if (auto element = root() ? root()->rightBarButtonElement() : nullptr) {
        handleButton(*element);
    }
}

void KLVDialogController::handleSkipButton() {
    if (auto skip = skipButton()) {
        // Builds a fresh element from the record, because handleButton works on elements and finds
        // the button record through them. Its confirmation thus applies here as well.
        auto element = KLVSignupFormBuilder::createButtonSection(skip);
        handleButton(*element);
    }
}

void KLVDialogController::handleCancelButton() {
    auto step = stepController();
    // Unlike the skip button, which is set on this controller, the cancel button is looked up in
    // the step that is current at the time of the tap.
    auto cancel = step && step->currentStep() ? step->currentStep()->cancelButton() : nullptr;
    if (cancel) {
        auto element = KLVSignupFormBuilder::createButtonSection(cancel);
        handleButton(*element);
    }
}

void KLVDialogController::handleSwitch(QElement& element) {
    auto control = std::dynamic_pointer_cast<KLVJSSwitchControl>(element.object());
    auto directive = control ? control->directive() : nullptr;
    auto toggle = dynamic_cast<QBooleanElement*>(&element);
    if (!directive) {
        return;
    }
    // The switch state travels as extra parameters of the directive: a control with ref "news"
    // turned on adds switch_ref "news" and switch_value true. They are written back to the
    // directive, so the next flip overwrites the same keys. An element that is not a boolean one
    // sends false.
    Json params = directive->paramsMutableCopy();
    if (auto ref = control->ref()) {
        params["switch_ref"] = *ref;
    }
    params["switch_value"] = toggle ? toggle->boolValue() : false;
    directive->setParams(params);
    if (auto step = stepController()) {
        step->handleDirective(directive, nullptr);
    }
}

void KLVDialogController::entryElementDidChange(QElement* element) {
    updateButtonsWithValidation();
    // A change to an entry lifts the mark that markFieldError put on it after a rejection.
    if (auto* entry = dynamic_cast<QEntryElement*>(element)) {
        entry->setEnforceInvalidInput(false);
    }
}

void KLVDialogController::QEntryDidEndEditingElement(QEntryElement&, QEntryTableViewCell&) {
    updateButtonsWithValidation();
    // Toggle conditions are checked when an edit ends, not at each change, so sections do not come
    // and go while the user types.
    updateHiddenSections();
}

void KLVDialogController::updateButtonsWithValidation() {
    bool valid = allElementsAreValid();
    for (const auto& element : buttons_) {
        auto button = buttonRecordOf(*element);
        if (button && button->shouldRespectValidationResult()) {
            // A button the server disabled stays disabled even when the form is valid.
            element->setEnabled(valid && button->isEnabled());
        }
    }
    if (auto item = navigationItem().rightBarButtonItem()) {
        item->setEnabled(valid);
    }
}

bool KLVDialogController::allElementsAreValid() {
    // Remembered credentials are not written here: only a successful login keeps them.
    bool valid = true;
    for (const auto& section : root() ? root()->sections() : std::vector<QSection::Ptr>{}) {
        for (const auto& element : section->elements()) {
            auto entry = std::dynamic_pointer_cast<QEntryElement>(element);
            // The break leaves only the inner loop, but once valid is false the next sections stop
            // at their first entry without asking it.
            if (entry && (!valid || !entry->isValidInput())) {
                valid = false;
                break;
            }
        }
    }
    return valid;
}

bool KLVDialogController::toggleSection(const QSection::Ptr& target, const Json& values) {
    auto record = std::dynamic_pointer_cast<KLVJSSignupTableSection>(target->object());
    bool concerned = false;
    for (const auto& condition : record->toggleConditions()) {
        auto ref = condition ? condition->ref() : std::nullopt;
        // Only a section that supplies a value for at least one ref may decide about the target.
        // If the condition looks at "country" and the values hold just "name", the target stays as
        // it was, whatever the check says.
        concerned = concerned || (ref && values.contains(*ref));
    }
    bool hidden = !record->checkToggleConditions(values);
    if (!concerned || hidden == target->hidden()) {
        return false;
    }
    target->setHidden(hidden);
    for (const auto& element : target->elements()) {
        if (!isPlainEntry(*element)) {
            continue;
        }
        auto field =
            std::dynamic_pointer_cast<KLVJSSignupTableSectionGenericField>(element->object());
        // A hidden entry is optional, a shown one follows its field, and one without a field
        // record stays optional.
        std::static_pointer_cast<QEntryElement>(element)->setIsOptional(hidden || !field ||
                                                                        field->isOptional());
    }
    return true;
}

void KLVDialogController::updateHiddenSections() {
    if (toggled_.empty() || !root()) {
        return;
    }
    bool changed = false;
    for (const auto& section : root()->sections()) {
        Json values = Json::object();
        for (const auto& element : section->elements()) {
            element->fetchValueIntoObject(values);
        }
        for (const auto& target : toggled_) {
            // A section's own values are not used to show or hide it.
            if (target != section) {
                // The call stands before "|| changed" on purpose: the other way round, the first
                // change would short-circuit and leave the remaining targets untouched.
                changed = toggleSection(target, values) || changed;
            }
        }
    }
    if (!changed) {
        return;
    }
    if (auto item = navigationItem().rightBarButtonItem()) {
        // Showing or hiding a section changes which entries are optional, so validity has to be
        // worked out again.
        item->setEnabled(allElementsAreValid());
    }
    reloadData();
}

bool KLVDialogController::canPerformAction(const std::string& action) const {
    // rfind with position 0 tests the start of the text. "tel:123" is checked with the URL opener,
    // while "submit" counts as performable straight away; a link that cannot be parsed does not.
    bool link = action.rfind("mailto:", 0) == 0 || action.rfind("tel:", 0) == 0;
    if (!link) {
        return true;
    }
    auto url = platform::URL::fromString(action);
    return url && platform::URLOpener::shared().canOpenURL(*url);
}

void KLVDialogController::showErrorMessage(const std::string& message) {
    auto step = stepController();
    auto nav = step ? step->navController() : nullptr;
    if (message.empty() || !nav) {
        return;
    }
    const auto& stack = nav->viewControllers();
    bool onStack = std::any_of(stack.begin(), stack.end(),
                               [this](const auto& vc) { return vc.get() == this; });
    // A message for a form that has already left the navigation stack is dropped.
    if (!onStack) {
        return;
    }
    // The block captures only the text, so it can run after the controller is gone.
    platform::mainQueue().async([message] {
        auto& bundle = platform::Bundle::mainBundle();
        ui::AlertView::create(bundle.localizedString("Error"), message, {},
                              bundle.localizedString("OK"))
            ->show();
    });
}

bool KLVDialogController::markFieldError(const KLVJSSignupError& error) {
    auto ref = error.ref();
    // The error's ref serves as the key of the form element. No ref, no such element or one that
    // takes no text entry gives false, and the caller can report the error another way.
    auto entry = ref && root()
                     ? std::dynamic_pointer_cast<QEntryElement>(root()->elementWithKey(*ref))
                     : nullptr;
    if (!entry) {
        return false;
    }
    entry->setEnforceInvalidInput(true);
    reloadData();
    return true;
}

void KLVDialogController::clearAllData() {
    // From here on stepController(), dataDict() and screen() return null, so a late tap stores no
    // answers and reaches no step. The form itself and its toggled sections are kept.
    step_.reset();
    skipButton_.reset();
    dataDict_.reset();
    klvTitleView_.reset();
    screen_.reset();
    buttons_.clear();
    clickedButton_.reset();
}

} // namespace payment
