/*
 * Drives the view side of the card reader screen: its views, buttons, layout, reader picture and
 * the screen's comings and goings. loadView() builds the views, viewDidLoad() connects them to the
 * server's buttons and the reader notifications, and appearing on screen starts the reader
 * communication. updateUIElementsAnimated() is the common refresh: picture first, then button
 * states, then layout, because the layout hides a primary button that is disabled. Once
 * rejectStartingCheckout_ is on, a new appearance neither clears the card nor starts
 * communication. Callbacks hold the screen weakly, so a late one finds it gone and skips it.
 */
#include "payment/screens/KLVPaymentCardReaderVC.h"

#include "payment/reader-pictures/KLVInstructionsView.h"
#include "payment/reader-pictures/KLVReaderPictureChoice.h"

#include "payment/NRVUIElements/KLVAnalytics.h"
#include "payment/NRVUIElements/KLVAppearance.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/NRVLayout.h"
#include "payment/NRVUIElements/NRVWobble.h"
#include "payment/checkout/KLVPaymentTxGwController.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVReaderSetupScreens.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/BarButtonItem.h"

#include <algorithm>

namespace payment {

using platform::ui::make;
using platform::ui::Rect;

namespace {

// This is the name under which UIKit posts the notification, so the text has to match it exactly.
constexpr const char* kWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
constexpr double kTransitionSeconds = 0.5;

} // namespace

// Leaves tooltips unset, so that tooltips() looks up the centre of the checkout screens at each
// call. A custom environment must supply paymentManager and readerManager, which are dereferenced
// without a check, while notifications and txGwController may stay null.
KLVPaymentCardReaderVC::Environment KLVPaymentCardReaderVC::standardEnvironment() {
    Environment environment;
    environment.paymentManager = &ZUDPaymentManager::sharedInstance();
    environment.readerManager = &ZUDReaderManager::sharedInstance();
    environment.webService = &NRVCashierWebService::defaultService();
    environment.txGwController = &KLVPaymentTxGwController::sharedInstance();
    environment.imageCache = &ZUDResourceManager::sharedInstance();
    environment.notifications = &platform::NotificationCenter::defaultCenter();
    environment.machine = KLVEMVReaderStateMachine::standardEnvironment();
    return environment;
}

KLVPaymentCardReaderVC::KLVPaymentCardReaderVC(
    std::shared_ptr<KLVJSSignupScreen> screen,
    std::weak_ptr<KLVCheckoutStepController> stepController, Environment environment)
    : environment_(std::move(environment)), screen_(std::move(screen)),
      stepController_(std::move(stepController)) {}

// Creates the screen and registers its foreground observer in a second step, since a weak pointer
// to the screen exists only once a shared pointer owns it. The constructor is private, so
// std::make_shared cannot be used here.
std::shared_ptr<KLVPaymentCardReaderVC> KLVPaymentCardReaderVC::dialogControllerWithScreen(
    std::shared_ptr<KLVJSSignupScreen> screen,
    std::weak_ptr<KLVCheckoutStepController> stepController, Environment environment) {
    std::shared_ptr<KLVPaymentCardReaderVC> vc(new KLVPaymentCardReaderVC(
        std::move(screen), std::move(stepController), std::move(environment)));
    // A strong capture would let the notification centre keep the screen alive, and the destructor
    // that removes the observer would then not run.
    std::weak_ptr<KLVPaymentCardReaderVC> weak = vc;
    vc->foregroundObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        kWillEnterForegroundNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) {
                self->applicationWillEnterForegroundNotification();
            }
        });
    return vc;
}

// Takes down what could outlast the screen: the activity overlay and both observers.
KLVPaymentCardReaderVC::~KLVPaymentCardReaderVC() {
    if (networkActivityView_) {
        networkActivityView_->dismiss();
    }
    // Each observer is removed from the centre it was added to: this one from the default centre,
    // the reader observer from the environment's centre.
    platform::NotificationCenter::defaultCenter().removeObserver(foregroundObserver_);
    // An id of 0 means viewDidLoad() did not register a reader observer, for example because the
    // view was never loaded.
    if (readerObserver_ && environment_.notifications) {
        environment_.notifications->removeObserver(readerObserver_);
    }
    // The card must not outlive the screen that read it.
    lastCardRead_.reset();
}

// Needs a shared pointer that already owns the screen; called from the constructor or the
// destructor, shared_from_this() would throw. loadView() and viewDidLoad() depend on this too, so
// the view must not be loaded before the factory has wrapped the object.
std::shared_ptr<KLVPaymentCardReaderVC> KLVPaymentCardReaderVC::self() {
    return std::static_pointer_cast<KLVPaymentCardReaderVC>(shared_from_this());
}

std::weak_ptr<KLVPaymentCardReaderVC> KLVPaymentCardReaderVC::weakSelf() {
    return self();
}

// Runs the work on the main queue after the delay, or drops it if the screen is gone by then. The
// locked pointer keeps the screen alive while the work runs, so the work may use its reference
// throughout.
void KLVPaymentCardReaderVC::afterDelay(double seconds,
                                        std::function<void(KLVPaymentCardReaderVC&)> work) {
    auto weak = weakSelf();
    platform::mainQueue().after(platform::seconds(seconds), [weak, work = std::move(work)] {
        if (auto self = weak.lock()) {
            work(*self);
        }
    });
}

// The environment's centre wins over the one of the checkout screens. The result is null when
// neither exists, so callers have to check it.
KLVReaderStatusTooltipCentre* KLVPaymentCardReaderVC::tooltips() const {
    if (environment_.tooltips) {
        return environment_.tooltips;
    }
    auto screens = checkoutScreens();
    return screens ? &screens->readerStatusTooltipCentre() : nullptr;
}

// Derived answers.

bool KLVPaymentCardReaderVC::hasValidReader() const {
    return paymentManager().currentCheckoutReader() != nullptr;
}

// Tests which readers the checkout supports, not which one is attached, so it can be true with no
// reader connected. The Bluepad test below works the same way, and both can be true at once.
bool KLVPaymentCardReaderVC::isPinPlusCheckout() const {
    return (readerManager().supportedReadersMask() & ZUDReaderMaskPinPlus) != 0;
}

bool KLVPaymentCardReaderVC::isBluepadCheckout() const {
    return (readerManager().supportedReadersMask() & ZUDReaderMaskBluepad) != 0;
}

// Unlike the two mask tests above, this goes by the reader type the manager reports at this
// moment, so the answer can change when a reader is plugged in or removed.
bool KLVPaymentCardReaderVC::isEMVFlowReader() const {
    auto type = readerManager().readerType();
    return type == ZUDReaderManagerReaderTypeAudioSCR_B ||
           type == ZUDReaderManagerReaderTypePinPlus;
}

std::string KLVPaymentCardReaderVC::labelTextPinPlusSetup() {
    return KLVSharedLocalizedString(std::string("CheckoutLabelSetupTerminal"));
}

// Null until setupMinorButtons() has filled the map, which happens in viewDidLoad(). After that
// the button is returned even if it is hidden.
KLVButton* KLVPaymentCardReaderVC::manualEntryButton() const {
    auto found = minorButtons_.find(kManualEntryButtonRef);
    return found == minorButtons_.end() ? nullptr : found->second.get();
}

bool KLVPaymentCardReaderVC::signatureNeedsModalPresentation() {
    return !KLVIsPad();
}

// The latch is asked first; without it, a gateway transaction in progress also hides the back
// button. With no gateway controller only the latch counts.
bool KLVPaymentCardReaderVC::navigationItemShouldHideBackButton() const {
    if (rejectStartingCheckout_) {
        return true;
    }
    return environment_.txGwController && environment_.txGwController->transactionInProgress();
}

// Turns the latch on and removes the ways out of the screen. Passing false, or true a second time,
// does nothing, so a caller cannot release the latch through here.
void KLVPaymentCardReaderVC::setRejectStartingCheckout(bool reject) {
    if (!reject || rejectStartingCheckout_) {
        return;
    }
    navigationItem().setHidesBackButton(true, true);
    navigationItem().setLeftBarButtonItem(nullptr);
    navigationItem().setRightBarButtonItem(nullptr);
    if (cardReaderAnimationView_) {
        cardReaderAnimationView_->setCheckoutIsInProgress(true);
    }
    rejectStartingCheckout_ = true;
}

// Outlets.

platform::ui::Label& KLVPaymentCardReaderVC::instructionLabel() {
    // Calling view() first has loadView() create the outlets; until then their pointers are null.
    // The other outlet accessors do the same for the same reason.
    view();
    return *instructionLabel_;
}
platform::ui::ActivityIndicator& KLVPaymentCardReaderVC::bottomActivityIndicator() {
    view();
    return *bottomActivityIndicator_;
}
KLVButton& KLVPaymentCardReaderVC::nextButton() {
    view();
    return *nextButton_;
}
KLVButton& KLVPaymentCardReaderVC::minorButtonLeft() {
    view();
    return *minorButtonLeft_;
}
KLVButton& KLVPaymentCardReaderVC::minorButtonRight() {
    view();
    return *minorButtonRight_;
}
platform::ui::View& KLVPaymentCardReaderVC::buttonsContainerView() {
    view();
    return *buttonsContainerView_;
}

// The views the screen's layout file would hold.
void KLVPaymentCardReaderVC::loadView() {
    ViewController::loadView();
    instructionLabel_ = make<platform::ui::Label>();
    instructionLabel_->setNumberOfLines(0);
    instructionLabel_->setTextAlignment(platform::ui::TextAlignment::Center);
    instructionLabel_->setFont(KelvoFont::kelvoFontOfSize(18));
    debugLabel_ = make<platform::ui::Label>();
    debugLabel_->setHidden(true);
    bottomActivityIndicator_ = make<platform::ui::ActivityIndicator>();
    bottomActivityIndicator_->setHidesWhenStopped(true);
    buttonsContainerView_ = make<platform::ui::View>();
    nextButton_ = KLVButton::buttonWithStyle(1);
    minorButtonLeft_ = KLVButton::buttonWithStyle(2);
    minorButtonRight_ = KLVButton::buttonWithStyle(2);
    // The buttons belong to the screen, so an action holding the screen strongly would form a
    // cycle and neither would be freed.
    auto weak = weakSelf();
    nextButton_->addAction(
        platform::ui::ControlEvent::TouchUpInside, [weak](platform::ui::Control& sender) {
            if (auto self = weak.lock()) {
                self->nextButtonPushed(static_cast<platform::ui::Button&>(sender));
            }
        });
    for (auto* minor : {minorButtonLeft_.get(), minorButtonRight_.get()}) {
        minor->addAction(
            platform::ui::ControlEvent::TouchUpInside, [weak](platform::ui::Control& sender) {
                if (auto self = weak.lock()) {
                    self->minorButtonPushed(static_cast<platform::ui::Button*>(&sender));
                }
            });
    }
    for (auto& button : {nextButton_, minorButtonLeft_, minorButtonRight_}) {
        buttonsContainerView_->addSubview(button);
    }
    buttonsContainerView_->addSubview(bottomActivityIndicator_);
    view().addSubview(instructionLabel_);
    view().addSubview(debugLabel_);
    view().addSubview(buttonsContainerView_);
    // This is only a starting size: the container begins at 480 - 142 = 338, and
    // layoutBottomContainerView() moves and resizes it as buttons come and go.
    view().setFrame({0, 0, 320, 480});
    buttonsContainerView_->setFrame(
        {0, view().bounds().height() - kButtonsContainerHeight, 320, kButtonsContainerHeight});
}

void KLVPaymentCardReaderVC::viewDidLoad() {
    KLVPaymentNavigationSubViewController::viewDidLoad();
    view().setBackgroundColor(colorForStyle(2).value_or(platform::ui::Color::white(0.95)));
    // From here on the payment manager reports to this screen, through a weak pointer that does
    // not extend the screen's life.
    paymentManager().setDelegate(weakSelf());
    minorButtonLeft_->setTitle(std::string("No chip on credit card?"));
    setupMinorButtons();
    // Without a notification centre the screen still works, but it does not follow reader changes.
    if (environment_.notifications) {
        auto weak = weakSelf();
        readerObserver_ = environment_.notifications->addObserver(
            kZUDReaderManagerNotificationNameReaderChange,
            [weak](const platform::Notification& notification) {
                if (auto self = weak.lock()) {
                    self->readerStateChanged(notification);
                }
            });
    }
    updateLabels();
    navigationItem().setBackButtonTitle(nrvGenericBackItem()->title());
    showMicrophoneDisabledViewIfNeeded();
    nextButton_->setStyle(1);
    minorButtonLeft_->setStyle(2);
    minorButtonRight_->setStyle(2);
}

// Each server button the screen describes takes its place; one alone takes both.
void KLVPaymentCardReaderVC::setupMinorButtons() {
    signupButtons_.clear();
    // The refs and their places are fixed: manual entry on the left, Visa payment on the right. A
    // ref for which the screen has no button, or a missing screen, leaves its button hidden and
    // out of signupButtons_.
    minorButtons_ = {{kManualEntryButtonRef, minorButtonLeft_},
                     {kVisaPaymentButtonRef, minorButtonRight_}};
    for (auto& [ref, button] : minorButtons_) {
        auto signup = screen_ ? screen_->buttonForRef(ref) : nullptr;
        if (!signup) {
            button->setHidden(true);
            continue;
        }
        signupButtons_[ref] = signup;
        button->setTitle(signup->name());
        button->titleLabel().setNumberOfLines(0);
        button->titleLabel().setAdjustsFontSizeToFitWidth(true);
        button->titleLabel().setMinimumScaleFactor(0.5);
    }
    // If only the Visa button is described, for instance, the left button is hidden and the right
    // one is later given the full row width.
    if (signupButtons_.size() == 1) {
        wideMinorButtonRef_ = signupButtons_.begin()->first;
    }
}

void KLVPaymentCardReaderVC::viewWillAppear(bool animated) {
    KLVPaymentNavigationSubViewController::viewWillAppear(animated);
    if (cardReaderAnimationView_) {
        cardReaderAnimationView_->resetAnimation();
    }
    // With the latch on a transaction may be using the card and reader, so the reset and refresh
    // below are skipped.
    if (rejectStartingCheckout_) {
        return;
    }
    // Undoes what viewWillDisappear() set, as does the tooltip call below: while this screen is
    // up, the centre shows no tooltips for reader status changes.
    temporarilyRejectCheckout_ = false;
    if (auto* centre = tooltips()) {
        centre->setShouldShowTooltipsForReaderStatusChanges(false);
    }
    resetCardAndReader();
    updateLabels();
    updateUIElementsAnimated(false);
    firstReadFailed_ = false;
}

// Wakes a Bluetooth PIN device, starts the picture's animation if needed, and then either opens
// the walkthrough or begins talking to the reader. It goes no further than the analytics report
// when the latch is on, or when there is neither a valid reader nor a PIN device checkout.
void KLVPaymentCardReaderVC::viewDidAppear(bool animated) {
    KLVPaymentNavigationSubViewController::viewDidAppear(animated);
    reportToAnalytics([](KLVAnalytics& a) { a.updateCurrentScreen(KLVAnalyticsScreenCardReader); });
    if (rejectStartingCheckout_ || !(hasValidReader() || isPinDeviceCheckout())) {
        return;
    }
    if (isPinDeviceCheckout() && readerManager().isConnectionTypeBluetooth()) {
        readerManager().wakeReaderWithBlock({});
    }
    if (ZUDReaderManager::isAnyDatecsReaderType(readerManager().readerType()) &&
        cardReaderAnimationView_) {
        cardReaderAnimationView_->startAnimation();
    }
    // The flag is set only when the walkthrough is really opened, so the question is asked again
    // on later appearances until then. Once it is set, coming back from the walkthrough goes on to
    // the reader communication instead of opening it again.
    if (!didCheckForIntitialSetup_ && needsToOpenPinPlusWalkthrough()) {
        didCheckForIntitialSetup_ = true;
        presentPinPlusWalkthrough();
        return;
    }
    showPinPlusWalkthroughButtonIfNeeded();
    startCardReaderCommunication();
}

void KLVPaymentCardReaderVC::viewWillDisappear(bool animated) {
    if (auto alert = confirmEcomAlertView_) {
        // The delegate is cleared before the alert is dismissed; otherwise the dismissal could
        // reach alertViewDidDismissWithButtonIndex() as if the cashier had pressed button 0.
        alert->setDelegate({});
        alert->dismissWithClickedButton(0, false);
        confirmEcomAlertView_.reset();
    }
    KLVPaymentNavigationSubViewController::viewWillDisappear(animated);
    // Marks the screen as away until the next viewWillAppear() that runs with the latch off.
    temporarilyRejectCheckout_ = true;
    if (auto* centre = tooltips()) {
        centre->setShouldShowTooltipsForReaderStatusChanges(true);
    }
    if (cardReaderAnimationView_) {
        cardReaderAnimationView_->stopAnimation();
    }
    // A card read for a payment that was not taken is not kept while the screen is away.
    if (!rejectStartingCheckout_) {
        resetCardAndReader();
    }
}

void KLVPaymentCardReaderVC::applicationWillEnterForegroundNotification() {
    if (cardReaderAnimationView_) {
        cardReaderAnimationView_->restartAnimationAfterBackgroundIfNeeded();
    }
}

void KLVPaymentCardReaderVC::willRotateToInterfaceOrientation(int orientation) {
    if (cardReaderAnimationView_) {
        cardReaderAnimationView_->setInterfaceOrientation(orientation);
    }
}

// Layout.

void KLVPaymentCardReaderVC::viewDidLayoutSubviews() {
    KLVPaymentNavigationSubViewController::viewDidLayoutSubviews();
    layoutBottomContainerView();
}

// Pins the button container to the bottom of its parent and sizes it to the rows that are visible.
// The full height of 142 is two rows of 56 plus three gaps of 10; a hidden row takes away 66,
// which leaves 76 for one row and 10 for none.
void KLVPaymentCardReaderVC::layoutBottomContainerView() {
    view();
    // Visibility follows the enabled state here, so code that enables or disables the primary
    // button needs a layout pass afterwards for it to appear or vanish.
    nextButton_->setHidden(!nextButton_->isEnabled());
    bool rowShown = !minorButtonLeft_->isHidden() || !minorButtonRight_->isHidden();
    double height = kButtonsContainerHeight;
    if (nextButton_->isHidden()) {
        height -= kButtonHeight + kButtonSpacing;
    }
    if (!rowShown) {
        height -= kButtonHeight + kButtonSpacing;
    }
    auto* superview = buttonsContainerView_->superview();
    // Without a parent the container's own height stands in, which puts it at y = 0.
    double superHeight = superview ? superview->bounds().height() : height;
    auto frame = buttonsContainerView_->frame();
    buttonsContainerView_->setFrame({frame.x(), superHeight - height, frame.width(), height});

    double width = frame.width();
    // Rows are placed from the bottom up. With both rows shown, the minor row is at 142 - 10 - 56
    // = 76 and the primary button at 76 - 10 - 56 = 10.
    double rowY = height - kButtonSpacing - kButtonHeight;
    // At a width of 320 each half is (320 - 30) / 2 = 145, so the left button starts at 10 and the
    // right one at 165. The lower bound of 0 keeps widths from going negative in a very narrow
    // container.
    double half = std::max(0.0, (width - 3 * kButtonSpacing) / 2);
    minorButtonLeft_->setFrame({kButtonSpacing, rowY, half, kButtonHeight});
    minorButtonRight_->setFrame({2 * kButtonSpacing + half, rowY, half, kButtonHeight});
    // Has to come after the two half-width frames, because it replaces one of them: at a width of
    // 320 the single button becomes 300 wide.
    if (wideMinorButtonRef_) {
        minorButtons_[*wideMinorButtonRef_]->setFrame(
            {kButtonSpacing, rowY, std::max(0.0, width - 2 * kButtonSpacing), kButtonHeight});
    }
    // With no minor row, the primary button takes that row's place at the bottom.
    double nextY = rowShown ? rowY - kButtonSpacing - kButtonHeight : rowY;
    nextButton_->setFrame(
        {kButtonSpacing, nextY, std::max(0.0, width - 2 * kButtonSpacing), kButtonHeight});
    // The 20-point spinner sits inside the right end of the primary button; the offset of 18
    // centres it in the height of 56, as (56 - 20) / 2 = 18.
    bottomActivityIndicator_->setFrame({width - 2 * kButtonSpacing - 20, nextY + 18, 20, 20});

    auto container = buttonsContainerView_->frame();
    // The label starts 80 above the container and is 70 tall, leaving a gap of 10, unless the
    // container is so high up that the label is held at y = 0.
    instructionLabel_->setFrame(
        {20, std::max(0.0, container.y() - 80), std::max(0.0, view().bounds().width() - 40), 70});
    // The picture ends where the container begins.
    layoutModalAndAnimationViews();
}

void KLVPaymentCardReaderVC::layoutModalAndAnimationViews() {
    auto* nav = container();
    // Content starts below the transaction summary and the top inset; without a payment navigation
    // controller only the inset counts.
    double top = (nav ? nav->transactionSummaryViewHeightIncludingFlap(false) : 0) +
                 topLayoutInset_NRV(*this);
    auto b = view().bounds();
    // The modal view reaches to the bottom of the screen and so covers the button container as
    // well, while the picture stops above it.
    if (modalView_) {
        modalView_->setFrame({b.x(), top, b.width(), std::max(0.0, b.height() - top)});
    }
    if (cardReaderAnimationView_) {
        double height = b.height() - top - buttonsContainerView_->frame().height();
        cardReaderAnimationView_->setFrame({b.x(), top, b.width(), std::max(0.0, height)});
    }
}

// Reader picture.

void KLVPaymentCardReaderVC::updateReaderViewForReaderType(unsigned long readerType) {
    view();
    auto kind = readerPictureKind(static_cast<ZUDReaderManagerReaderType>(readerType),
                                  readerManager().supportedReadersMask(), hasValidReader());
    cardReaderAnimationView_ = replaceReaderPicture(view(), cardReaderAnimationView_, kind);
    // A replaced picture has no proper frame yet, so the layout runs before its state is set.
    layoutModalAndAnimationViews();
    auto* picture = cardReaderAnimationView_.get();
    if (!picture) {
        return;
    }
    if (readerType == ZUDReaderManagerReaderTypeDeterminingReader) {
        picture->showActivityIndicator();
    }
    // A Datecs type without a valid reader shows no spinner, so one left from an earlier state is
    // taken away.
    if (ZUDReaderManager::isAnyDatecsReaderType(readerType) && !hasValidReader()) {
        picture->hideActivityIndicator();
    }
    // For an audio connection the reader type itself tells that nothing is plugged in; for other
    // connections the Bluetooth link decides, whatever the type says.
    picture->setReaderIsUnplugged(readerManager().connectionType() != ZUDConnectionTypeAudio
                                      ? !readerManager().bluetoothReaderIsConnected()
                                      : readerType == ZUDReaderManagerReaderTypeDeviceUnplugged);
}

// Buttons.

void KLVPaymentCardReaderVC::updateUIElementsAnimated(bool animated,
                                                      std::function<void(bool)> completion) {
    view();
    updateReaderViewForReaderType(readerManager().readerType());
    if (animated) {
        auto weak = weakSelf();
        platform::ui::View::transition(
            view(), platform::seconds(kTransitionSeconds), platform::ui::Transition::CrossDissolve,
            [] {},
            [weak, completion = std::move(completion)](bool finished) {
                if (auto self = weak.lock()) {
                    self->restartBottomActivityIndicatorView();
                }
                if (completion) {
                    completion(finished);
                }
            });
    }
    applyButtonStates();
    layoutBottomContainerView();
    // In the animated case the completion was moved into the transition above, so it must not be
    // used here. Otherwise it runs at once, after the layout, with true.
    if (!animated && completion) {
        completion(true);
    }
}

// Decides the primary button's title and enabled state, and whether manual entry is allowed. PIN
// device checkouts come first: there the primary button is only a retry, and manual entry needs an
// unplugged device. Without a reader only manual entry is open; a plugged-in Datecs or an EMV flow
// reader enables the primary button; other readers enable neither.
void KLVPaymentCardReaderVC::applyButtonStates() {
    auto reader = paymentManager().currentCheckoutReader();
    // The reader's own button text takes precedence over the shared "read" title.
    std::string readerText =
        reader && reader->buttonText()
            ? *reader->buttonText()
            : KLVSharedLocalizedString(std::string("ZUDCardSwipeBottomButtonTitleRead"));
    bool enabled = false;
    std::string title = readerText;
    bool manualEntry = false;
    if (isPinDeviceCheckout()) {
        enabled = showPinPlusRetryButton_;
        title = KLVSharedLocalizedString(std::string("PinPlusRetryCheckoutButtonTitle"));
        manualEntry = readerManager().readerType() == ZUDReaderManagerReaderTypeDeviceUnplugged;
    } else if (!reader) {
        manualEntry = true;
    } else if (readerManager().anyDatecsReaderIsPluggedIn() || isEMVFlowReader()) {
        enabled = true;
    } else {
        title = KLVSharedLocalizedString(std::string("ZUDCardSwipeBottomButtonTitleNext"));
    }
    nextButton_->setEnabled(enabled);
    nextButton_->setTitle(title);
    // Only the enabled state changes here; whether the button is visible was settled in
    // setupMinorButtons().
    if (auto* manual = manualEntryButton()) {
        manual->setEnabled(manualEntry);
    }
}

void KLVPaymentCardReaderVC::nextButtonPushed(platform::ui::Button& sender) {
    // Disabled at once so that a second tap does not start the same step again;
    // applyButtonStates() decides later whether it comes back.
    sender.setEnabled(false);
    if (needsToOpenPinPlusWalkthrough()) {
        presentPinPlusWalkthrough();
    } else {
        checkForReaderCommunicationAndProceedToCheckout();
    }
}

// Finds the ref by comparing button addresses, then passes the matching server button to the step
// controller. A null or unknown sender, a ref without a server button, or a step controller that
// no longer exists makes the tap do nothing.
void KLVPaymentCardReaderVC::minorButtonPushed(platform::ui::Button* sender) {
    if (!sender) {
        return;
    }
    std::optional<std::string> ref;
    for (const auto& [name, button] : minorButtons_) {
        if (button.get() == sender) {
            ref = name;
        }
    }
    if (!ref) {
        return;
    }
    auto found = signupButtons_.find(*ref);
    auto step = stepController_.lock();
    if (found != signupButtons_.end() && step) {
        step->handleSignupButton(found->second, true);
    }
}

// Takes a running spinner out of its parent and puts it back in; updateUIElementsAnimated() calls
// this when its transition ends. A stopped or detached spinner is left alone.
void KLVPaymentCardReaderVC::restartBottomActivityIndicatorView() {
    if (!bottomActivityIndicator_->isAnimating()) {
        return;
    }
    auto* superview = bottomActivityIndicator_->superview();
    if (!superview) {
        return;
    }
    auto keep = bottomActivityIndicator_;
    keep->removeFromSuperview();
    superview->addSubview(keep);
}

void KLVPaymentCardReaderVC::shakeInstructionLabel() {
    auto wobble = wobbleAnimation();
    wobble->duration = platform::seconds(0.75);
    wobble->repeatCount = 2.0;
    instructionLabel().layer().addAnimation(wobble, "transform");
}

// Microphone instructions.

void KLVPaymentCardReaderVC::showMicrophoneDisabledViewIfNeeded() {
    // Only a reader on the audio connection needs the microphone. For other connections, or once
    // its use is allowed, instructions still showing are removed.
    if (readerManager().connectionType() != ZUDConnectionTypeAudio ||
        readerManager().didAllowMicrophoneUsage()) {
        hideModalView();
        return;
    }
    auto instructions = KLVInstructionsView::instructionsViewForMicrophoneSettings();
    instructions->setBackgroundColor(view().backgroundColor());
    auto weak = weakSelf();
    // The screen owns the instructions through modalView_, so the action captures the screen
    // weakly to avoid a cycle.
    instructions->buttonBottom()->addAction(platform::ui::ControlEvent::TouchUpInside,
                                            [weak](platform::ui::Control&) {
                                                if (auto self = weak.lock()) {
                                                    self->cancelInstructionViewFromSender();
                                                }
                                            });
    showModalView(instructions);
}

void KLVPaymentCardReaderVC::showModalView(platform::ui::View::Ptr modal) {
    // At most one modal view is up at a time, so the earlier one is removed first. Passing null
    // therefore just hides the current one.
    hideModalView();
    modalView_ = std::move(modal);
    if (modalView_) {
        view().addSubview(modalView_);
        layoutModalAndAnimationViews();
    }
}

void KLVPaymentCardReaderVC::hideModalView() {
    if (modalView_) {
        modalView_->removeFromSuperview();
    }
    modalView_.reset();
}

// Shuts the reader down before leaving. If another screen is on top of the navigation stack, only
// that one is popped; if this screen is on top, or there is no navigation controller, the whole
// checkout flow is dismissed, provided a payment container exists.
void KLVPaymentCardReaderVC::cancelInstructionViewFromSender() {
    readerManager().shutdownReader();
    auto* nav = navigationController();
    auto* payment = container();
    if (nav && nav->topViewController().get() != this) {
        nav->popViewController(true);
    } else if (payment) {
        payment->dismissCheckoutFlow();
    }
}

} // namespace payment
