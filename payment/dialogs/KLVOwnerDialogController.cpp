/*
 * Runs the list of owners by keeping two things in step by position: the rows of the first section
 * and the answer dictionaries in items_, with count_ as their number. Adding a row builds a form
 * from a copy of the owner screen and gives it a new dictionary. Opening a row hands that
 * dictionary to the item controller, which fills it when the form is left. A button on the list
 * then merges all dictionaries into one and passes its action to the step controller. Code that
 * adds or removes an owner has to change rows, items_ and count_ together.
 */
#include "payment/dialogs/KLVOwnerDialogController.h"

#include "payment/dialogs/KLVDialogStepController.h"
#include "payment/dialogs/KLVOwnerItemDialogController.h"
#include "payment/dialogs/KLVPlaceholderText.h"
#include "payment/dialogs/QPECOwnerControlsElement.h"
#include "payment/forms/KLVSignupFormBuilder.h"
#include "payment/forms/QEntryElement.h"
#include "payment/forms/QPECButtonElement.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace payment {

namespace {

// Called from the constructor's initialiser list, so both installs are done before the builder
// makes this list's form.
QRootElement::Ptr ownerListRoot(const std::shared_ptr<KLVJSSignupScreen>& screen) {
    QPECOwnerControlsElement::install();
    KLVOwnerItemDialogController::install();
    return KLVSignupFormBuilder::rootForScreen(screen);
}

// The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
// char can have.
std::string lowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

KLVDialogController::Ptr KLVOwnerDialogController::dialogControllerWithScreen(
    const std::shared_ptr<KLVJSSignupScreen>& screen, std::weak_ptr<KLVDialogStepController> step) {
    return std::make_shared<KLVOwnerDialogController>(screen, std::move(step));
}

KLVOwnerDialogController::KLVOwnerDialogController(
    const std::shared_ptr<KLVJSSignupScreen>& screen,
    std::weak_ptr<KLVDialogStepController> stepController)
    : KLVDialogController(screen, std::move(stepController), ownerListRoot(screen)) {
    // Without an owner screen, or without limits on it, both limits are 0 and no owner can be
    // added.
    auto owners = ownerScreen();
    max_ = owners ? static_cast<long>(owners->maxNumberOfOwners().value_or(0)) : 0;
    min_ = owners ? static_cast<long>(owners->minNumberOfOwners().value_or(0)) : 0;
    // Both handlers hold a plain this, so they may run only while this controller exists.
    setAction("handleAddButton", [this](QElement&) { handleAddButton(); });
    setAction("handleDeleteButton", [this](QElement&) { handleDeleteButton(); });
    // A list that allows owners starts with at least one row: a minimum of 0 and a maximum of 4
    // give one, a minimum of 2 gives two, and a maximum of 0 gives none. The rows are added
    // without opening their forms.
    long first = max_ != 0 && min_ == 0 ? 1 : min_;
    for (long i = 0; i < first; ++i) {
        handleAddButtonShowElement(false);
    }
}

std::shared_ptr<KLVJSSignupOwnerScreen> KLVOwnerDialogController::ownerScreen() const {
    return std::dynamic_pointer_cast<KLVJSSignupOwnerScreen>(screen());
}

QSection::Ptr KLVOwnerDialogController::ownerSection() const {
    return root() && !root()->sections().empty() ? root()->sections().front() : nullptr;
}

std::vector<QElement::Ptr> KLVOwnerDialogController::ownerElements() const {
    auto section = ownerSection();
    return section ? section->elements() : std::vector<QElement::Ptr>{};
}

// The format is filled only when the owner has answers and the screen has a format; in other
// cases, an index past the end included, the placeholder is the title.
std::string KLVOwnerDialogController::titleOrPlaceholderStringForIndex(unsigned long index) const {
    auto owners = ownerScreen();
    if (!owners) {
        return {};
    }
    std::string format = owners->titleFormat().value_or("");
    if (index < items_.size() && !items_[index]->empty() && !format.empty()) {
        return fillPlaceholders(format, *items_[index]);
    }
    return owners->placholder().value_or("");
}

QRootElement::Ptr KLVOwnerDialogController::createEmptyOwnerDetailElementWipingDefault(bool wipe) {
    auto owners = ownerScreen();
    // Writing the screen to JSON and reading it back gives each owner a screen of its own, so
    // clearing defaults and setting the index below leaves the list's screen alone.
    Json form = owners ? owners->proxyForJson() : Json();
    auto copy =
        std::dynamic_pointer_cast<KLVJSSignupOwnerScreen>(KLVJSSignupScreen::readJson(&form));
    // Pushed before the checks that can fail, so the list has one entry more even when null is
    // returned; handleAddButtonShowElement takes it off again, and another caller would have to do
    // the same.
    items_.push_back(std::make_shared<Json>(Json::object()));
    if (!copy) {
        return nullptr;
    }
    if (wipe) {
        for (const auto& section : copy->sections()) {
            for (const auto& field :
                 section ? section->fields()
                         : std::vector<std::shared_ptr<KLVJSSignupTableSectionField>>{}) {
                if (auto generic =
                        std::dynamic_pointer_cast<KLVJSSignupTableSectionGenericField>(field)) {
                    // Later owners start blank: the caller asks for this from the second owner on,
                    // and only the first keeps the defaults.
                    generic->setDefaultValue(std::nullopt);
                }
            }
        }
    }
    // The caller has already counted the new owner, so for the third one count_ is 3 and the index
    // 2. The lower bound covers a call while nothing is counted.
    auto index = static_cast<unsigned long>(std::max(0L, count_ - 1));
    // The copy brought the list screen's buttons along; the owner's form gets only the delete
    // button made below.
    copy->setButtons({});
    copy->setIndex(index);
    auto detail = KLVSignupFormBuilder::genericTableElementWith(copy);
    if (!detail) {
        return nullptr;
    }
    // The name under which KLVOwnerItemDialogController registers itself, so the form is shown by
    // that class.
    detail->setControllerName(std::string(KLVOwnerItemDialogController::kControllerName));
    if (!wipe) {
        // The first owner's defaults go into its dictionary at once, before the title is formed
        // from it, so they count as answers even if the form is never opened.
        detail->fetchValueIntoObject(*items_.back());
    }
    detail->setTitle(titleOrPlaceholderStringForIndex(index));
    detail->setSubtitle(std::nullopt);
    // The item controller finds its owner and index through this object, and deleteElementAtIndex
    // renumbers it there.
    detail->setObject(copy);
    auto remove = std::make_shared<KLVJSSignupButton>();
    remove->setId(deleteOwnerButtonIdForIndex(index));
    remove->setAction(deleteOwnerButtonActionName());
    remove->setName(owners->titleDeleteButton());
    auto element = KLVSignupFormBuilder::createButtonSection(remove);
    element->setRed(true);
    auto section = std::make_shared<QSection>();
    section->addElement(element);
    detail->addSection(section);
    return detail;
}

void KLVOwnerDialogController::updateControls() {
    if (auto controls = controlsElement()) {
        controls->setDeleteEnabled(count_ > min_);
        controls->setAddEnabled(count_ < max_);
    }
}

void KLVOwnerDialogController::handleAddButtonShowElement(bool show) {
    auto section = ownerSection();
    // At the maximum nothing is added, but the change is still reported, as on every way out of
    // this method.
    if (count_ >= max_ || !section) {
        entryElementDidChange(nullptr);
        return;
    }
    // Counted first, because the form builder takes the owner's index from count_.
    ++count_;
    auto detail = createEmptyOwnerDetailElementWipingDefault(count_ >= 2);
    if (!detail) {
        // Undoes the count and the dictionary the builder pushed, so rows and items_ stay in step.
        --count_;
        items_.pop_back();
        entryElementDidChange(nullptr);
        return;
    }
    section->addElement(detail);
    updateControls();
    reloadData();
    if (show) {
        for (const auto& element : detail->allElements()) {
            if (auto button = std::dynamic_pointer_cast<QPECButtonElement>(element)) {
                // With a minimum of 1, the delete button is disabled in the first owner's form and
                // enabled in the second's.
                button->setEnabled(count_ > min_);
            }
        }
        displayViewControllerForRoot(detail);
    }
    entryElementDidChange(nullptr);
}

void KLVOwnerDialogController::handleDeleteButton() {
    // The list's own delete button takes away the last owner, and does nothing at the minimum.
    if (count_ > min_) {
        deleteElementAtIndex(count_ - 1);
    }
    entryElementDidChange(nullptr);
}

void KLVOwnerDialogController::deleteElementAtIndex(long index) {
    auto section = ownerSection();
    if (!section) {
        return;
    }
    auto size = static_cast<long>(section->elements().size());
    // Row, dictionary and count go together. An index outside the rows, or a list at its minimum,
    // removes nothing.
    if (index >= 0 && index < size && count_ > min_) {
        --count_;
        section->removeElementAtIndex(static_cast<size_t>(index));
        items_.erase(items_.begin() + index);
        reloadData();
        updateControls();
    }
    // Rows behind the removed one move up: after index 1 of three goes, the former index 2 becomes
    // 1. Without this its form would be given the wrong dictionary by willDisplayViewController.
    unsigned long position = 0;
    for (const auto& element : section->elements()) {
        if (auto copy = std::dynamic_pointer_cast<KLVJSSignupOwnerScreen>(element->object())) {
            copy->setIndex(position);
        }
        ++position;
    }
}

void KLVOwnerDialogController::viewDidLoad() {
    KLVDialogController::viewDidLoad();
    // Rows were already added in the constructor, so the add and delete buttons are brought in
    // line with count_ here.
    updateControls();
}

void KLVOwnerDialogController::allElementIterator(const QElement::Ptr& element) {
    KLVDialogController::allElementIterator(element);
    // Remembers the add/delete controls as the elements go by; until they are found,
    // updateControls has no effect.
    if (auto controls = std::dynamic_pointer_cast<QPECOwnerControlsElement>(element)) {
        controls_ = controls;
    }
}

void KLVOwnerDialogController::viewWillAppear(bool animated) {
    KLVDialogController::viewWillAppear(animated);
    auto owners = ownerElements();
    for (size_t i = 0; i < owners.size(); ++i) {
        if (auto detail = std::dynamic_pointer_cast<QRootElement>(owners[i])) {
            // Answers may have changed since the row was made, so each title is formed again from
            // items_.
            detail->setTitle(titleOrPlaceholderStringForIndex(i));
        }
    }
    reloadData();
}

void KLVOwnerDialogController::willDisplayViewController(QDialogController& controller) {
    // Controllers of other classes are left as they are.
    auto* item = dynamic_cast<KLVOwnerItemDialogController*>(&controller);
    if (!item) {
        return;
    }
    if (item->index() < items_.size()) {
        // The dictionary is shared and not copied, so what the form stores in it is seen here
        // without a further step.
        item->setDataDict(items_[item->index()]);
    }
    // The item controller is constructed without a step controller and gets the list's here.
    item->setStepController(stepController());
}

void KLVOwnerDialogController::internalHandleButton(QElement& element) {
    auto into = dataDict();
    // Emptied first, so keys of an owner removed since the last press do not stay behind.
    if (into) {
        *into = Json::object();
        // Numbers count from 1: the key "name" of the second owner becomes "name#2", the form
        // markFieldError takes apart again. An owner without answers adds nothing, but its number
        // stays taken.
        for (size_t i = 0; i < items_.size(); ++i) {
            for (const auto& [key, value] : items_[i]->items()) {
                (*into)[key + "#" + std::to_string(i + 1)] = value;
            }
        }
    }
    auto button = std::dynamic_pointer_cast<KLVJSSignupButton>(element.object());
    if (auto step = stepController(); step && button) {
        step->handleAction(lowerCased(button->action().value_or("")), button);
    }
}

// Besides judging the entries, this shows or hides the form's delete button, so it is worth
// calling even where the result is not used.
bool KLVOwnerDialogController::ownerIsValid(const QRootElement& owner) {
    bool valid = true;
    for (const auto& section : owner.sections()) {
        for (const auto& element : section->elements()) {
            auto entry = std::dynamic_pointer_cast<QEntryElement>(element);
            if (entry && !entry->isValidInput()) {
                valid = false;
                // Ends only this section. The delete button sits in a section of its own, so an
                // invalid entry does not keep the loop from reaching it.
                break;
            }
            if (std::dynamic_pointer_cast<QPECButtonElement>(element)) {
                element->setHidden(count_ <= min_);
            }
        }
    }
    return valid;
}

bool KLVOwnerDialogController::allElementsAreValid() {
    auto owners = ownerElements();
    // One slot for each row, all without an image until the loop below judges them.
    images_.assign(owners.size(), std::nullopt);
    bool valid = true;
    for (size_t i = 0; i < owners.size(); ++i) {
        auto detail = std::dynamic_pointer_cast<QRootElement>(owners[i]);
        // Asked for every row, also those skipped below, because the call updates their delete
        // buttons too. A row that is not a form counts as invalid.
        bool ownerValid = detail && ownerIsValid(*detail);
        // Owners up to the minimum are required, whether or not their form was ever opened.
        bool counted = (i < items_.size() && !items_[i]->empty()) || static_cast<long>(i) < min_;
        // With a minimum of 1 and an untouched second row, only the first decides: the second gets
        // no image and does not make the list invalid.
        if (!counted) {
            continue;
        }
        images_[i] = ownerValid ? "signup_ok_disclosure" : "signup_error_disclosure";
        valid = valid && ownerValid;
    }
    return valid;
}

bool KLVOwnerDialogController::markFieldError(const KLVJSSignupError& error) {
    std::string ref = error.ref().value_or("");
    auto hash = ref.find('#');
    // Exactly one '#' is accepted: "name#2" means the field "name" of the second owner. Any other
    // reference returns false and changes nothing.
    if (hash == std::string::npos || ref.find('#', hash + 1) != std::string::npos) {
        return false;
    }
    std::string number = ref.substr(hash + 1);
    long owner = 0;
    auto [end, problem] = std::from_chars(number.data(), number.data() + number.size(), owner);
    auto owners = ownerElements();
    // The whole rest must be a number, so "2x" is refused, and it must lie between 1 and the
    // number of rows, which makes the subtraction below valid.
    if (problem != std::errc() || end != number.data() + number.size() || owner < 1 ||
        owner > static_cast<long>(owners.size())) {
        return false;
    }
    auto detail = std::dynamic_pointer_cast<QRootElement>(owners[static_cast<size_t>(owner - 1)]);
    auto entry =
        detail
            ? std::dynamic_pointer_cast<QEntryElement>(detail->elementWithKey(ref.substr(0, hash)))
            : nullptr;
    if (!entry) {
        return false;
    }
    // Marks the entry invalid whatever its text, then has validity worked out again and the rows
    // redrawn.
    entry->setEnforceInvalidInput(true);
    entryElementDidChange(nullptr);
    reloadData();
    return true;
}

} // namespace payment
