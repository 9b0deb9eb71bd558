/*
 * Holds the state behind the owner list: the limits from the screen, the current count and one
 * answer dictionary for each owner. Owners are counted from 0 in the methods and in the delete
 * button's id, but from 1 in the keys that are sent. The dictionaries are shared with the owners'
 * forms, while the controls are only watched.
 */
#pragma once

#include "payment/dialogs/KLVDialogController.h"
#include "payment/model/KLVJSSignupOwnerScreen.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

class QPECOwnerControlsElement;

// The list of a company's owners, between a minimum and a maximum; each row opens the owner's
// own form, and the answers of all owners are sent as one dictionary keyed "<ref>#<number>".
class KLVOwnerDialogController : public KLVDialogController {
public:
    static std::string deleteOwnerButtonActionName() { return "delete_owner"; }
    // Counted from 0, so the first owner's button has the id "0".
    static std::string deleteOwnerButtonIdForIndex(unsigned long index) {
        return std::to_string(index);
    }

    static Ptr dialogControllerWithScreen(const std::shared_ptr<KLVJSSignupScreen>& screen,
                                          std::weak_ptr<KLVDialogStepController> stepController);
    KLVOwnerDialogController(const std::shared_ptr<KLVJSSignupScreen>& screen,
                             std::weak_ptr<KLVDialogStepController> stepController);

    long maxNumberOfItems() const { return max_; }
    long minNumberOfItems() const { return min_; }
    long currentNumberOfItems() const { return count_; }
    const std::vector<std::shared_ptr<Json>>& itemDataArray() const { return items_; }
    // Null before the controls have been found in the form, and again once they are gone.
    std::shared_ptr<QPECOwnerControlsElement> controlsElement() const { return controls_.lock(); }

    std::shared_ptr<KLVJSSignupOwnerScreen> ownerScreen() const;
    QSection::Ptr ownerSection() const;
    std::vector<QElement::Ptr> ownerElements() const;
    // The image name each owner row shows; none for an owner without answers.
    const std::vector<std::optional<std::string>>& ownerRowImages() const { return images_; }

    std::string titleOrPlaceholderStringForIndex(unsigned long index) const;
    // Expects count_ to include the new owner already. It adds a dictionary to itemDataArray even
    // when it returns null.
    QRootElement::Ptr createEmptyOwnerDetailElementWipingDefault(bool wipe);
    void handleAddButton() { handleAddButtonShowElement(true); }
    void handleAddButtonShowElement(bool show);
    void handleDeleteButton();
    // Does nothing for an index outside the rows or when the list is at its minimum, apart from
    // numbering the rows again.
    void deleteElementAtIndex(long index);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void internalHandleButton(QElement& element) override;
    bool allElementsAreValid() override;
    bool markFieldError(const KLVJSSignupError& error) override;
    void willDisplayViewController(QDialogController& controller) override;

protected:
    void allElementIterator(const QElement::Ptr& element) override;

private:
    void updateControls();
    bool ownerIsValid(const QRootElement& owner);

    // A maximum of 0 means that no owner can be added, not that there is no limit.
    long max_ = 0;
    long min_ = 0;
    long count_ = 0;
    // In row order, one for each owner. An empty dictionary means that the owner has no answers
    // yet.
    std::vector<std::shared_ptr<Json>> items_;
    std::weak_ptr<QPECOwnerControlsElement> controls_;
    // Filled anew by each call of allElementsAreValid, so it may lag behind the rows between
    // calls.
    std::vector<std::optional<std::string>> images_;
};

} // namespace payment
