#pragma once

#include "payment/NRVUIElements/ZUDFinancialNumberString.h"
#include "payment/model/NRVJSCheckoutResult.h"
#include "payment/screens/KLVNumPad.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"

#include "platform/foundation/Error.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>

namespace payment {

class ZUDPaymentManager;

// A cash payment: the amount the customer handed over is typed on the keypad, the screen shows
// what is still missing or the change, and the keypad's return key records the cash checkout.
class KLVPaymentCashTenderVC : public KLVPaymentNavigationSubViewController,
                               public KLVNumPadDelegate {
public:
    static std::shared_ptr<KLVPaymentCashTenderVC> cashTenderVC();

    platform::ui::Label& receivedLabel();
    platform::ui::Label& receivedAmountLabel();
    platform::ui::Label& changeLabel();
    platform::ui::Label& totalAmountValueLabelCustomItem();
    KLVNumPad& numpad();
    const ZUDFinancialNumberString& financialNumberString() const { return amount_; }

    void tenderButtonPushed();
    void updateLabelsAndTenderButton();
    void inputString(const std::string& string);
    void clearAll();
    void deleteLastDigit();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void numPadDidTapString(KLVNumPad&, const std::string& string) override { inputString(string); }
    void numPadDidTapClearAll(KLVNumPad&) override { clearAll(); }
    void numPadDidTapReturn(KLVNumPad&) override { tenderButtonPushed(); }

private:
    ZUDPaymentManager& paymentManager() const;
    void loadNumPad();
    void tenderAnswered(const std::shared_ptr<NRVJSCheckoutResult>& result,
                        const std::optional<platform::Error>& error);
    // The checkout's answer was lost: the cashier may ask for its status; a paid status goes on
    // as paid, a failed one leaves the amount for another try, and closing without knowing
    // ends on the unknown-status screen rather than inviting a second charge.
    void checkUnknownOutcome();

    ZUDFinancialNumberString amount_;
    std::shared_ptr<platform::ui::View> topContainerView_;
    std::shared_ptr<platform::ui::Label> receivedLabel_;
    std::shared_ptr<platform::ui::Label> receivedAmountLabel_;
    std::shared_ptr<platform::ui::Label> changeLabel_;
    std::shared_ptr<platform::ui::Label> totalAmountValueLabel_;
    std::shared_ptr<platform::ui::View> containerViewKeyboardCustomItem_;
    std::shared_ptr<platform::ui::View> containerViewNumPad_;
    std::shared_ptr<KLVNumPad> numpad_;
};

} // namespace payment
