#pragma once

#include "payment/dialogs/KLVDialogAppearance.h"
#include "payment/forms/QDialogController.h"
#include "payment/forms/QEntryElementDelegate.h"
#include "payment/forms/QRootElement.h"
#include "payment/model/KLVJSSignupButton.h"
#include "payment/model/KLVJSSignupError.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/Value.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"
#include "platform/ui/AlertView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

class KLVDialogStepController;
class QEntryElement;

// Shows one server-described screen as a form and adds what surrounds it: title or progress
// bar, a header with placeholders filled from the answers so far, the skip and prominent
// buttons, button enabling while the form is valid, sections shown by toggle conditions and
// confirmations before buttons. Every button it handles ends in its step controller.
class KLVDialogController : public QDialogController,
                            public platform::ui::AlertViewDelegate,
                            public QEntryElementDelegate,
                            public KLVPaymentNavigationSubViewControllerProtocol {
public:
    using Ptr = std::shared_ptr<KLVDialogController>;

    static Ptr dialogControllerWithScreen(const std::shared_ptr<KLVJSSignupScreen>& screen,
                                          std::weak_ptr<KLVDialogStepController> stepController);
    // `root` is the form shown; none takes the form the builder makes for the screen.
    KLVDialogController(const std::shared_ptr<KLVJSSignupScreen>& screen,
                        std::weak_ptr<KLVDialogStepController> stepController,
                        QRootElement::Ptr root = nullptr);
    ~KLVDialogController() override;

    // The text with every "%key%" replaced by the value under key; a missing key removes it.
    static std::string parsedStringForFormatString(const std::string& text, const Json& dataDict);

    // The button contract: a tapped button element of the form.
    virtual void handleButton(QElement& element);
    // The button after its confirmation (if any): the step controller carries it out.
    virtual void internalHandleButton(QElement& element);
    void handleProminentButton();
    void handleSkipButton();
    void handleCancelButton();
    void handleSwitch(QElement& element);

    virtual void entryElementDidChange(QElement* element);
    void updateButtonsWithValidation();
    void updateHiddenSections();
    virtual bool allElementsAreValid();
    bool canPerformAction(const std::string& action) const;
    void showErrorMessage(const std::string& message) override;
    void clearAllData();
    platform::ui::View::Ptr tableHeaderView();
    void updateContentInsets();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void alertViewWillDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;
    void QEntryDidEndEditingElement(QEntryElement& element, QEntryTableViewCell& cell) override;
    // Marks the element the back end rejected invalid; false when this form has none for it.
    virtual bool markFieldError(const KLVJSSignupError& error);

    const KLVDialogAppearance& appearance() const { return appearance_; }
    void setAppearance(const KLVDialogAppearance& a) { appearance_ = a; }

    bool showTitleInNavigationItem() const { return showTitleInNavigationItem_; }
    void setShowTitleInNavigationItem(bool v) { showTitleInNavigationItem_ = v; }
    std::shared_ptr<KLVDialogStepController> stepController() const { return step_.lock(); }
    void setStepController(std::weak_ptr<KLVDialogStepController> s) { step_ = std::move(s); }
    std::shared_ptr<Json> dataDict() const { return dataDict_.lock(); }
    void setDataDict(std::weak_ptr<Json> d) { dataDict_ = std::move(d); }
    std::shared_ptr<KLVJSSignupScreen> screen() const { return screen_.lock(); }
    unsigned long index() const { return index_; }
    void setIndex(unsigned long i) { index_ = i; }
    const std::vector<std::shared_ptr<QElement>>& buttons() const { return buttons_; }
    std::shared_ptr<KLVJSSignupButton> skipButton() const { return skipButton_.lock(); }
    void setSkipButton(std::weak_ptr<KLVJSSignupButton> b) { skipButton_ = std::move(b); }
    const std::shared_ptr<QElement>& clickedButton() const { return clickedButton_; }
    const std::vector<QSection::Ptr>& sectionsWithToggleConditions() const { return toggled_; }

    KLVPaymentNavigationController* paymentNavigationController() const override {
        return paymentNavigationControllerOf(*this);
    }
    // The form starts at the top of the container's content area, where the payment container's
    // summary strip would be painted over it; the screen says the amount itself when it needs to.
    std::optional<bool> paymentNavigationControllerShouldHideTransactionSummary(
        KLVPaymentNavigationController&) override {
        return true;
    }

protected:
    virtual void allElementIterator(const QElement::Ptr& element);
    virtual void allSectionIterator(const QSection::Ptr& section);

private:
    bool showTitleInNavigationItem_ = false;
    std::weak_ptr<KLVDialogStepController> step_;
    std::weak_ptr<Json> dataDict_;
    std::weak_ptr<KLVJSSignupScreen> screen_;
    unsigned long index_ = 0;
    std::vector<std::shared_ptr<QElement>> buttons_;
    std::weak_ptr<KLVJSSignupButton> skipButton_;
    std::shared_ptr<QElement> clickedButton_;
    platform::ui::View::Ptr klvTitleView_;
    std::vector<QSection::Ptr> toggled_;
    KLVDialogAppearance appearance_;

    std::shared_ptr<KLVDialogController> self();
    void registerActions();
    void showConfirmation(const std::shared_ptr<QElement>& element,
                          const KLVJSSignupButton& button);
    void placeProgressBar();
    void updateRightBarButton();
    bool toggleSection(const QSection::Ptr& target, const Json& values);
};

} // namespace payment
