#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/NRVUIElements/ZUDNetworkActivityView.h"
#include "payment/checkout/KLVCheckoutScreens.h"
#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/checkout/KLVEMVReaderStateDelegate.h"
#include "payment/checkout/KLVEMVReaderStateMachine.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDPaymentManagerDelegate.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/model/KLVJSCheckoutReader.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/NRVJSCard.h"
#include "payment/reader-pictures/KLVCardReaderAnimationView.h"
#include "payment/reader-pictures/KLVCardReaderAnimationViewPinDevice.h"
#include "payment/screens/KLVPaymentDialogStepControllerProtocol.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"
#include "payment/screens/ZUDSignatureVC.h"
#include "payment/screens/ZUDSignatureVCDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace payment {

class KLVPaymentTxGwController;
class NRVCashierWebService;
class ZUDResourceManager;

// The screen on which the customer pays with a card reader: a picture of the reader to attach
// or use, one line of instructions, the primary button and up to two server buttons. It
// follows the reader manager's reader changes, starts the transaction once a reader is usable
// and never starts a second one (the latch): the EMV readers through the gateway checkout and
// the state machine, cards of the audio smart-card reader through the card check, the
// double-charge guard and the gateway's e-commerce flow or the signature screen.
class KLVPaymentCardReaderVC : public KLVPaymentNavigationSubViewController,
                               public KLVEMVReaderStateDelegate,
                               public ZUDPaymentManagerDelegate,
                               public ZUDSignatureVCDelegate,
                               public platform::ui::AlertViewDelegate,
                               public KLVPaymentDialogStepControllerProtocol {
public:
    static constexpr int kConfirmEcomAlertTag = 333;
    static constexpr double kButtonsContainerHeight = 142;
    static constexpr double kButtonSpacing = 10;
    static constexpr double kButtonHeight = 56;
    static constexpr double kReadFailedTextSeconds = 2.0;
    static constexpr double kWalkthroughButtonDelaySeconds = 5.0;
    static constexpr double kRecheckSeconds = 0.5;
    static constexpr const char* kManualEntryButtonRef = "manual_entry_button";
    static constexpr const char* kVisaPaymentButtonRef = "visa_payment_button";

    // What the screen works with; the standard one holds the process's singletons.
    struct Environment {
        ZUDPaymentManager* paymentManager = nullptr;
        ZUDReaderManager* readerManager = nullptr;
        NRVCashierWebService* webService = nullptr;
        KLVPaymentTxGwController* txGwController = nullptr;
        ZUDResourceManager* imageCache = nullptr;
        // Where the reader manager posts its reader changes.
        platform::NotificationCenter* notifications = nullptr;
        // None: the installed checkout screens' centre, if any.
        KLVReaderStatusTooltipCentre* tooltips = nullptr;
        KLVEMVReaderStateMachine::Environment machine;
    };
    static Environment standardEnvironment();

    static std::shared_ptr<KLVPaymentCardReaderVC>
    dialogControllerWithScreen(std::shared_ptr<KLVJSSignupScreen> screen,
                               std::weak_ptr<KLVCheckoutStepController> stepController,
                               Environment environment = standardEnvironment());
    ~KLVPaymentCardReaderVC() override;

    // Derived answers.
    ZUDPaymentManager& paymentManager() const { return *environment_.paymentManager; }
    ZUDReaderManager& readerManager() const { return *environment_.readerManager; }
    std::shared_ptr<KLVCheckoutStepController> paymentDialogStepController() const {
        return stepController_.lock();
    }
    bool hasValidReader() const;
    bool isPinPlusCheckout() const;
    bool isBluepadCheckout() const;
    bool isPinDeviceCheckout() const { return isPinPlusCheckout() || isBluepadCheckout(); }
    bool isEMVFlowReader() const;
    static std::string labelTextPinPlusSetup();
    KLVButton* manualEntryButton() const;
    static bool signatureNeedsModalPresentation();
    bool navigationItemShouldHideBackButton() const override;

    // The latch: only ever turned on.
    bool rejectStartingCheckout() const { return rejectStartingCheckout_; }
    void setRejectStartingCheckout(bool reject);

    // Outlets and state.
    std::shared_ptr<KLVJSSignupScreen> screen() const { return screen_; }
    platform::ui::Label& instructionLabel();
    platform::ui::ActivityIndicator& bottomActivityIndicator();
    KLVButton& nextButton();
    KLVButton& minorButtonLeft();
    KLVButton& minorButtonRight();
    platform::ui::View& buttonsContainerView();
    KLVCardReaderAnimationView* cardReaderAnimationView() const {
        return cardReaderAnimationView_.get();
    }
    platform::ui::View* modalView() const { return modalView_.get(); }
    ZUDNetworkActivityView* networkActivityView() const { return networkActivityView_.get(); }
    platform::ui::AlertView* confirmEcomAlertView() const { return confirmEcomAlertView_.get(); }
    std::shared_ptr<NRVJSCard> lastCardRead() const { return lastCardRead_; }
    std::shared_ptr<KLVJSCheckoutReader> lastReader() const { return lastReader_; }
    std::shared_ptr<KLVEMVReaderStateMachine> emvStateMachine() const { return emvStateMachine_; }
    bool firstReadFailed() const { return firstReadFailed_; }
    bool showPinPlusRetryButton() const { return showPinPlusRetryButton_; }
    bool temporarilyRejectCheckout() const { return temporarilyRejectCheckout_; }

    // The process-wide count of PIN device detections in a row with a low battery.
    static long lowBatteryCount();
    // One detection's battery level (none: not reported).
    static void updateLowBatteryCount(std::optional<double> batteryLevel);
    static void resetLowBatteryCount();

    // Screen side.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void layoutBottomContainerView();
    void layoutModalAndAnimationViews();
    void willRotateToInterfaceOrientation(int orientation);
    void updateReaderViewForReaderType(unsigned long readerType);
    void updateUIElementsAnimated(bool animated, std::function<void(bool)> completion = {});
    void updateLabels();
    void updateLabelsPinPlus();
    void updateLabelsNoPinPlus();
    void showPinPlusWalkthroughButtonIfNeeded();
    void addPinPlusWalkthroughButtonIfNeeded();
    bool needsToPreventShowingPinPlusWalkthroughButton();
    bool needsToOpenPinPlusWalkthrough();
    void presentPinPlusWalkthrough();
    void readerStateChanged(const platform::Notification& notification);
    void nextButtonPushed(platform::ui::Button& sender);
    void minorButtonPushed(platform::ui::Button* sender);
    void shakeInstructionLabel();
    void showMicrophoneDisabledViewIfNeeded();
    void cancelInstructionViewFromSender();
    void showModalView(platform::ui::View::Ptr view);
    void hideModalView();
    void restartBottomActivityIndicatorView();
    void applicationWillEnterForegroundNotification();

    // Transaction side.
    std::string stringForSignatureTopLabel() const;
    // The card number text the signature screen shows: for a direct debit (style not 0) only
    // its last six characters.
    static std::string cardNumberTextForDisclaimerStyle(const std::string& text, long style);
    // The signature screen for the last card read, its texts set; this screen is its delegate.
    std::shared_ptr<ZUDSignatureVC> makeSignatureVC();
    // The signature screen this screen presents or pushed, while it is shown.
    const std::shared_ptr<ZUDSignatureVC>& presentedSignature() const {
        return presentedSignature_;
    }
    void presentSignatureVC();
    void startCardReaderCommunication();
    bool cardDataIsValid();
    void checkForReaderCommunicationAndProceedToCheckout();
    void proceedWithTxGwCheckout();
    void startEMVFSMWithCheckoutResult(std::shared_ptr<KLVJSCheckoutTxGwResult> result);
    void startEcomCheckout();
    void proceedWithConfirmedEcomCheckout();
    void startEcomTxGwFlow();
    void resetCardAndReader() { setLastCardRead(nullptr, nullptr); }
    void setLastCardRead(std::shared_ptr<NRVJSCard> card,
                         std::shared_ptr<KLVJSCheckoutReader> reader);
    void proceedWithScreens(KLVJSSignupStep::ScreenList screens);
    void prepareCheckoutRequestWithCurrentReader();

    // ZUDPaymentManagerDelegate
    void paymentManagerGotCard(ZUDPaymentManager& manager,
                               std::shared_ptr<NRVJSCard> card) override;
    // KLVEMVReaderStateDelegate
    void startActivityIndicator() override;
    void stopActivityIndicator() override;
    void showCardInsertionAnimation() override;
    void readerStateMachineDidExit(KLVEMVReaderAbstractStateMachine& machine) override;
    void showError(const platform::Error& error) override;
    void displayStringForKey(const std::string& key) override;
    void cardProcessingHasStarted() override;
    void presentTransactionProgressScreen(
        std::shared_ptr<KLVJSTransactionProgressScreen> screen) override;
    // ZUDSignatureVCDelegate
    void signatureVCDidTapPay(ZUDSignatureVC& vc, const void* sender, const Json& signature,
                              const platform::ui::Image::Ptr& image) override;
    void signatureVCDidTapCancel(ZUDSignatureVC& vc, const void* sender) override;
    // AlertViewDelegate
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;

private:
    KLVPaymentCardReaderVC(std::shared_ptr<KLVJSSignupScreen> screen,
                           std::weak_ptr<KLVCheckoutStepController> stepController,
                           Environment environment);
    std::shared_ptr<KLVPaymentCardReaderVC> self();
    std::weak_ptr<KLVPaymentCardReaderVC> weakSelf();
    void afterDelay(double seconds, std::function<void(KLVPaymentCardReaderVC&)> work);
    KLVReaderStatusTooltipCentre* tooltips() const;
    void setupMinorButtons();
    void applyButtonStates();
    std::optional<std::string> labelTextNoPinPlus();
    void scheduleReadFailedRefresh();
    void handleRedetection(bool success,
                           std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo> information);
    void handleFailedRedetection();
    void handleGatewayCheckoutFailure(const std::optional<platform::Error>& error);
    void showOverlay();
    void chargeSignedCard(const Json& signature);
    // The charge's answer was lost: the cashier may ask for its status before the screens that
    // follow; closing without knowing ends on the unknown-status screen.
    void checkUnknownOutcome();
    KLVPaymentNavigationController* container() const { return paymentNavigationController(); }

    Environment environment_;
    std::shared_ptr<KLVJSSignupScreen> screen_;
    std::weak_ptr<KLVCheckoutStepController> stepController_;

    std::shared_ptr<platform::ui::Label> instructionLabel_;
    std::shared_ptr<platform::ui::ActivityIndicator> bottomActivityIndicator_;
    std::shared_ptr<KLVButton> nextButton_;
    std::shared_ptr<KLVButton> minorButtonLeft_;
    std::shared_ptr<KLVButton> minorButtonRight_;
    std::shared_ptr<platform::ui::View> buttonsContainerView_;
    std::shared_ptr<platform::ui::Label> debugLabel_;
    KLVCardReaderAnimationView::Ptr cardReaderAnimationView_;
    platform::ui::View::Ptr modalView_;
    std::shared_ptr<ZUDNetworkActivityView> networkActivityView_;
    std::map<std::string, std::shared_ptr<KLVButton>> minorButtons_;
    std::map<std::string, std::shared_ptr<KLVJSSignupButton>> signupButtons_;
    // The ref of the one server button that takes both places, if so.
    std::optional<std::string> wideMinorButtonRef_;
    std::shared_ptr<NRVJSCard> lastCardRead_;
    std::shared_ptr<KLVJSCheckoutReader> lastReader_;
    std::shared_ptr<KLVEMVReaderStateMachine> emvStateMachine_;
    platform::ui::AlertView::Ptr confirmEcomAlertView_;
    std::shared_ptr<ZUDSignatureVC> presentedSignature_;
    platform::NotificationCenter::ObserverId readerObserver_ = 0;
    platform::NotificationCenter::ObserverId foregroundObserver_ = 0;

    bool firstReadFailed_ = false;
    bool labelUpdateDispatched_ = false;
    bool showPinPlusRetryButton_ = false;
    bool rejectStartingCheckout_ = false;
    bool temporarilyRejectCheckout_ = false;
    bool redetectPinPlusInProgress_ = false;
    bool didCheckForIntitialSetup_ = false;
    bool didPresentPinPlusSetupBefore_ = false;
};

} // namespace payment
