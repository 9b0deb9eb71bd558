/*
 * Declares a form whose text lives twice: in the fields the user sees and in the elements that
 * validate it and supply the values to send. The text field callbacks carry changes from the first
 * to the second, and updateButtonsAndCheckmarks judges the elements alone. okButtonPushed, reached
 * from the button or the Return key of the phone field, leads to askForReceipt either directly or
 * through the alert callback. The view pointers are null until loadView has run, so the public
 * accessors load the view before they use them.
 */
#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/NRVUIElements/ZUDPhoneNumberValidator.h"
#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/forms/QEntryElement.h"
#include "payment/forms/QRootElement.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/screens/KLVPaymentDialogStepControllerProtocol.h"
#include "payment/screens/KLVPaymentKeyboardAdjustingViewController.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// After a card payment: the merchant sends the customer a receipt by e-mail, text message or
// both, or skips it. The addresses go into the send button's directive, which the step
// controller carries out.
class KLVPaymentReceiptRequestVC : public KLVPaymentKeyboardAdjustingViewController,
                                   public platform::ui::TextFieldDelegate,
                                   public platform::ui::AlertViewDelegate,
                                   public KLVPaymentDialogStepControllerProtocol {
public:
    // Marks the alert about a doubtful phone number, so the dismissal callback can ignore alerts
    // with another tag.
    static constexpr int kPhoneAlertTag = 666;

    static std::shared_ptr<KLVPaymentReceiptRequestVC>
    dialogControllerWithScreen(std::shared_ptr<KLVJSSignupScreen> screen,
                               std::weak_ptr<KLVCheckoutStepController> stepController);

    platform::ui::TextField& emailTextField();
    platform::ui::TextField& phoneTextField();
    KLVButton& okButton();
    platform::ui::Label& subTitleLabel();
    const QRootElement::Ptr& rootElement() const { return root_; }
    std::shared_ptr<KLVJSSignupButton> signupButtonSend() const { return send_; }
    std::shared_ptr<KLVJSSignupButton> signupButtonSkip() const { return skip_; }

    void okButtonPushed();
    void skip();
    void updateButtonsAndCheckmarks();

    // Reads the pointer without loading the view, so unlike okButton() it can give null.
    platform::ui::View* viewToFocus() override { return okButton_.get(); }
    bool navigationItemShouldHideBackButton() const override { return true; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    bool textFieldShouldChangeCharactersInRange(platform::ui::TextField& field,
                                                platform::ui::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;

private:
    void setupEntryElementsForScreen();
    void setupViewsWithKey(const std::string& key, const std::shared_ptr<QEntryElement>& element);
    std::shared_ptr<QEntryElement> elementForTextField(const platform::ui::TextField& field) const;
    ZUDPhoneNumberValidator& phoneNumberValidator();
    // Reads the field directly and therefore needs a loaded view.
    std::string phoneNumberString() const;
    void askForReceipt();

    std::shared_ptr<KLVJSSignupScreen> screen_;
    std::weak_ptr<KLVCheckoutStepController> stepController_;
    // Null unless the screen is a generic table; the title and the values to send come from it.
    QRootElement::Ptr root_;
    std::map<std::string, std::shared_ptr<platform::ui::TextField>> textFields_;
    // Holds an entry only for a key the form has an element for, while textFields_ has both keys
    // once set up. Code here must look up with find, since operator[] would add a null element.
    std::map<std::string, std::shared_ptr<QEntryElement>> entryElements_;
    // Null when the server sent no such button, which keeps sending off.
    std::shared_ptr<KLVJSSignupButton> send_;
    std::shared_ptr<KLVJSSignupButton> skip_;
    std::unique_ptr<ZUDPhoneNumberValidator> ownValidator_;
    // Points either to ownValidator_ or to the shared instance, so it must never be deleted
    // through this pointer; null until first asked for.
    ZUDPhoneNumberValidator* validator_ = nullptr;

    std::shared_ptr<platform::ui::ScrollView> scroll_;
    std::shared_ptr<platform::ui::ImageView> imageViewTop_;
    std::shared_ptr<platform::ui::Label> subTitleLabel_;
    std::shared_ptr<platform::ui::TextField> emailTextField_;
    std::shared_ptr<platform::ui::TextField> phoneTextField_;
    std::shared_ptr<KLVButton> okButton_;
    std::shared_ptr<KLVButton> reprintReceiptButton_;
};

} // namespace payment
