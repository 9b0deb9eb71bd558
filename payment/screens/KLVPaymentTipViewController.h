/*
 * Joins a grid of tip choices, a keypad and a pay button in one controller. It is the grid's data
 * source and delegate as well as the keypad's delegate, so row taps and key taps both come back to
 * it as member calls. The current choice lives in selectedAction_, and the total with tip is added
 * up on request rather than stored. The controller shares ownership of its screen model, actions
 * and views, but holds the step controller weakly and the payment manager as a plain pointer, so
 * it keeps neither of those alive.
 */
#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/NRVUIElements/ZUDFinancialNumberString.h"
#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/screens/KLVNumPad.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"
#include "payment/screens/KLVPaymentTipAction.h"
#include "payment/screens/KLVTwoLabelCell.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>
#include <vector>

namespace payment {

// The customer's tip before paying: no tip, one option per merchant tip rate, or a custom
// amount typed on the keypad. Confirming writes the tip into the checkout request and hands
// the screen's last server button to the step controller.
class KLVPaymentTipViewController : public KLVPaymentNavigationSubViewController,
                                    public platform::ui::CollectionViewDataSource,
                                    public platform::ui::CollectionViewDelegate,
                                    public KLVNumPadDelegate {
public:
    static constexpr double kRateRowHeight = 60;
    static constexpr double kCustomRowHeight = 48;

    // None without a screen.
    static std::shared_ptr<KLVPaymentTipViewController>
    dialogControllerWithScreen(std::shared_ptr<KLVJSSignupScreen> screen,
                               std::weak_ptr<KLVCheckoutStepController> stepController);
    // Takes neither a screen nor a step controller; dialogControllerWithScreen is the entry point
    // that receives both.
    KLVPaymentTipViewController();

    const std::shared_ptr<KLVJSSignupScreen>& currentScreen() const { return screen_; }
    const Decimal& totalBeforeTip() const { return totalBeforeTip_; }
    bool hasTipPercentages() const { return hasTipPercentages_; }
    const std::vector<KLVPaymentTipAction::Ptr>& tipActions() const { return tipActions_; }
    // This is a reference to the member, so it follows the selection. A caller that needs the
    // action after the next change must copy the pointer.
    const KLVPaymentTipAction::Ptr& selectedAction() const { return selectedAction_; }
    void setSelectedAction(const KLVPaymentTipAction::Ptr& action);
    const KLVPaymentTipAction::Ptr& customTipAction() const { return customTipAction_; }
    platform::ui::CollectionView& collectionView();
    platform::ui::Label& labelTitle();
    KLVButton& buttonPayment();
    // The keypad, in its container; shown only while the custom amount is chosen.
    KLVNumPad& numPad();
    bool numPadShown() const { return numPadShown_; }
    // Returns the stored height and measures nothing, so it is only as fresh as the last write to
    // gridHeight_.
    double collectionViewHeight() const { return gridHeight_; }

    KLVPaymentTipAction::Ptr actionAtIndexPath(platform::ui::IndexPath path) const;
    std::optional<platform::ui::IndexPath>
    indexPathForAction(const KLVPaymentTipAction::Ptr&) const;
    platform::ui::Size sizeForItemAtIndexPath(platform::ui::IndexPath path);
    bool verticalSpaceIsLimited() const;
    Decimal selectedTipAmountOrZero() const;
    // Added up anew on each call, so it cannot lag behind the selection: 20.00 before the tip and
    // a tip of 3.00 give 23.00, and a tip amount of zero gives back the 20.00.
    Decimal totalWithSelectedTip() const { return totalBeforeTip_ + selectedTipAmountOrZero(); }
    void buttonTappedPayment();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    long collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, long) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView&,
                                         platform::ui::IndexPath path) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&,
                                                platform::ui::IndexPath path) override;

    void numPadDidTapString(KLVNumPad& numPad, const std::string& string) override;
    void numPadDidTapClearAll(KLVNumPad& numPad) override;
    // The keypad's return key changes nothing here; paying has its own handler in
    // buttonTappedPayment.
    void numPadDidTapReturn(KLVNumPad&) override {}

private:
    void reloadActions();
    void updateContentSize();
    void loadNumPad();
    void configureCell(KLVTwoLabelCell& cell, const KLVPaymentTipAction::Ptr& action);
    void configureSelectableCell(KLVTwoLabelCell& cell, const KLVPaymentTipAction::Ptr& action);
    void updateAllCells();
    void updateLayoutConstraintsForNumPadVisibility();
    void numPadChanged();
    void resetCustomAmount();
    void badCharacterWasTyped();
    void updatePaymentButton();
    // The optional keeps "no amount" distinct from an amount of zero, so callers must choose
    // between the two deliberately.
    void persistTipAmount(const std::optional<Decimal>& amount);
    std::optional<std::string> amountText(const KLVPaymentTipAction& action) const;

    std::shared_ptr<KLVJSSignupScreen> screen_;
    // The container's manager, kept: the screen still clears the tip after leaving it.
    ZUDPaymentManager* paymentManager_ = nullptr;
    // Weak, so this screen does not prolong the checkout step. It has to be locked before each
    // use, and the lock yields null once the step controller is gone.
    std::weak_ptr<KLVCheckoutStepController> stepController_;
    Decimal totalBeforeTip_;
    bool hasTipPercentages_ = false;
    std::vector<KLVPaymentTipAction::Ptr> tipActions_;
    KLVPaymentTipAction::Ptr selectedAction_;
    KLVPaymentTipAction::Ptr customTipAction_;
    ZUDFinancialNumberString financialNumberStringForCustomTip_;
    std::string merchantLocale_;
    platform::ui::Size lastLayoutedBoundsSize_;
    double gridHeight_ = 0;
    // Starts hidden while titleShown_ starts true, so a layout made before any choice has the
    // title and no keypad.
    bool numPadShown_ = false;
    bool titleShown_ = true;

    // These pointers start out null, so code that uses the members directly must run after the
    // views have been built.
    std::shared_ptr<platform::ui::Label> labelTitle_;
    std::shared_ptr<platform::ui::CollectionView> collectionView_;
    std::shared_ptr<platform::ui::View> containerViewNumPad_;
    std::shared_ptr<KLVNumPad> numPad_;
    std::shared_ptr<KLVButton> buttonPayment_;
};

} // namespace payment
