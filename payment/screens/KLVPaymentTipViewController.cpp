/*
 * Runs the tip step of the checkout: it offers tip options in a grid, takes a custom amount from a
 * keypad and stores the choice on the checkout request before moving on. The options are built
 * once the view has loaded, from the merchant's rates and the total before the tip. A tap on an
 * option or a key changes selectedAction_ or the custom action's amount, and the button, cells and
 * layout are then refreshed from those. Options are compared by pointer, so the objects in
 * tipActions_ must stay the same while one is selected.
 */
#include "payment/screens/KLVPaymentTipViewController.h"

#include "payment/NRVUIElements/KLVAnalytics.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/NRVLayout.h"
#include "payment/NRVUIElements/NRVSafeIndex.h"
#include "payment/NRVUIElements/NRVWobble.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/screens/KLVCheckoutScreenServices.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/webservice/KLVCheckoutTexts.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/PlaceholderColor.h"

#include <chrono>
#include <cmath>

namespace payment {

using platform::ui::Color;
using platform::ui::IndexPath;
using platform::ui::Size;

namespace {

const double kMargin = 20;
const double kTitleHeight = 40;
// With the keypad up, the pad, the button and a margin below each take 216 + 20 + 50 + 20 = 306
// from the bottom, before insets. A screen 480 high then has 174 left for the summary, title and
// grid.
const double kNumPadHeight = 216;
const double kButtonHeight = 50;

Color styleColor(KLVColorStyle style) {
    // A style number without a colour falls back to black, so callers need no check of their own.
    return colorForStyle(style).value_or(Color::black());
}

bool isShortPhone() {
    auto screen = platform::ui::mainScreen();
    // The bound is exclusive: a phone 480 high counts as short, one 568 high does not.
    return screen.idiom == platform::ui::Idiom::Phone && screen.screenSize.height < 568;
}

} // namespace

std::shared_ptr<KLVPaymentTipViewController>
KLVPaymentTipViewController::dialogControllerWithScreen(
    std::shared_ptr<KLVJSSignupScreen> screen,
    std::weak_ptr<KLVCheckoutStepController> stepController) {
    // Callers must be ready for null, which they get when there is no screen model to take the
    // buttons from.
    if (!screen) {
        return nullptr;
    }
    auto vc = std::make_shared<KLVPaymentTipViewController>();
    vc->screen_ = std::move(screen);
    vc->stepController_ = std::move(stepController);
    return vc;
}

KLVPaymentTipViewController::KLVPaymentTipViewController() {
    setTitle(KLVSharedLocalizedString(std::string("kelvo_tipping_checkout_title")));
}

platform::ui::CollectionView& KLVPaymentTipViewController::collectionView() {
    // Called for its effect: collectionView_ is null until the view has been loaded. The accessors
    // below rely on the same, and numPad_ is filled later still, in viewDidLoad().
    view();
    return *collectionView_;
}
platform::ui::Label& KLVPaymentTipViewController::labelTitle() {
    view();
    return *labelTitle_;
}
KLVButton& KLVPaymentTipViewController::buttonPayment() {
    view();
    return *buttonPayment_;
}
KLVNumPad& KLVPaymentTipViewController::numPad() {
    view();
    return *numPad_;
}

void KLVPaymentTipViewController::loadView() {
    ViewController::loadView();
    labelTitle_ = platform::ui::make<platform::ui::Label>();
    labelTitle_->setTextAlignment(platform::ui::TextAlignment::Center);
    auto layout = std::make_shared<platform::ui::FlowLayout>();
    // The closures below are owned by views that this controller owns, so a strong pointer in them
    // would form a cycle and keep the controller alive. weak_from_this() works only once a
    // shared_ptr owns the controller, which rules out doing this in the constructor.
    std::weak_ptr<ViewController> weak = weak_from_this();
    layout->setSizeForItem([weak](IndexPath path) {
        auto self = std::static_pointer_cast<KLVPaymentTipViewController>(weak.lock());
        return self ? self->sizeForItemAtIndexPath(path) : Size{};
    });
    // Starts with an empty frame; viewDidLayoutSubviews() sets the real one.
    collectionView_ = std::make_shared<platform::ui::CollectionView>(platform::ui::Rect{}, layout);
    containerViewNumPad_ = platform::ui::make<platform::ui::View>();
    buttonPayment_ = KLVButton::buttonWithStyle(8);
    buttonPayment_->addAction(platform::ui::ControlEvent::TouchUpInside, [weak](auto&) {
        if (auto self = std::static_pointer_cast<KLVPaymentTipViewController>(weak.lock())) {
            self->buttonTappedPayment();
        }
    });
    for (const platform::ui::View::Ptr& part :
         {platform::ui::View::Ptr(labelTitle_), platform::ui::View::Ptr(collectionView_),
          containerViewNumPad_, platform::ui::View::Ptr(buttonPayment_)}) {
        view().addSubview(part);
    }
}

void KLVPaymentTipViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto& manager = checkoutPaymentManager(*this);
    paymentManager_ = &manager;
    // Read once here, so the rate amounts and later layout do not follow a total that changes
    // while the screen exists. Without a request the total is zero.
    totalBeforeTip_ =
        manager.checkoutRequest() ? manager.checkoutRequest()->totalAmountSafe() : Decimal();
    Color background = styleColor(2);
    view().setBackgroundColor(background);
    collectionView_->setBackgroundColor(background);
    auto& layout = collectionView_->collectionViewLayout();
    // On short phones the gap between rows shrinks to the gap between items. This has to come
    // before reloadActions(), which works out the grid height from the line spacing.
    if (isShortPhone()) {
        layout.setMinimumLineSpacing(layout.minimumInteritemSpacing());
    }
    financialNumberStringForCustomTip_.setMaximumDecimalNumber(
        ZUDFinancialNumberString::typicalMaximumDecimalNumberForAmounts());
    auto settings = checkoutMerchantSettings(*this);
    merchantLocale_ = settings ? settings->locale().value_or("") : "";
    // Must precede reloadActions(), which takes the number of decimals for the rate amounts from
    // this same formatter.
    financialNumberStringForCustomTip_.numberFormatter().setLocale(merchantLocale_);
    reloadActions();
    buttonPayment_->setStyle(8);
    labelTitle_->setFont(KelvoFont::kelvoBoldFontOfSize(16.0));
    labelTitle_->setText(KLVSharedLocalizedString(std::string("kelvo_tipping_checkout_header")));
    std::weak_ptr<ViewController> weak = weak_from_this();
    collectionView_->registerCell(KLVTwoLabelCell::kReuseIdentifier,
                                  [] { return std::make_shared<KLVTwoLabelCell>(); });
    collectionView_->setDataSource(
        std::dynamic_pointer_cast<platform::ui::CollectionViewDataSource>(shared_from_this()));
    collectionView_->setCollectionDelegate(
        std::dynamic_pointer_cast<platform::ui::CollectionViewDelegate>(shared_from_this()));
    loadNumPad();
    updatePaymentButton();
    updateLayoutConstraintsForNumPadVisibility();
    view().setNeedsLayout();
}

void KLVPaymentTipViewController::loadNumPad() {
    // Keeps a second call from stacking another keypad into the container.
    if (numPad_) {
        return;
    }
    numPad_ = KLVNumPad::numPad();
    containerViewNumPad_->addSubview(numPad_);
    fillContainer(*numPad_, {});
    numPad_->setDelegate(std::dynamic_pointer_cast<KLVNumPadDelegate>(shared_from_this()));
}

// Rebuilds the options from the merchant's rates. Rates of 0.10 and 0.15 on a total of 20.00 give
// no tip, 2.00, 3.00 and custom, in that order. The custom action is a new object each time, so a
// selection made earlier would no longer match an entry in the list; viewDidLoad() calls this
// before a selection exists.
void KLVPaymentTipViewController::reloadActions() {
    auto settings = checkoutMerchantSettings(*this);
    auto rates = settings ? settings->tippingPreferenceRates() : std::nullopt;
    hasTipPercentages_ = rates && !rates->empty();
    customTipAction_ = KLVPaymentTipAction::newCustomTipAction();
    std::vector<KLVPaymentTipAction::Ptr> actions;
    if (hasTipPercentages_) {
        actions.push_back(KLVPaymentTipAction::newNoTipAction());
        int places = financialNumberStringForCustomTip_.numberFormatter().maximumFractionDigits();
        for (const Decimal& rate : *rates) {
            auto amount = KLVPaymentTipAction::tipAmountFor(totalBeforeTip_, rate, places);
            // A rate whose amount could not be computed yields null here and is left out of the
            // grid, so the list may be shorter than the merchant's rates.
            if (auto action = KLVPaymentTipAction::newActionWithTipPercentage(rate, amount)) {
                actions.push_back(action);
            }
        }
        actions.push_back(customTipAction_);
    } else {
        // The order is part of the layout: without rates the custom field comes first and is the
        // wide one, with rates it comes last on a row of its own. sizeForItemAtIndexPath() relies
        // on these positions.
        actions = {customTipAction_, KLVPaymentTipAction::newNoTipAction()};
    }
    tipActions_ = std::move(actions);
    updateContentSize();
}

void KLVPaymentTipViewController::updateContentSize() {
    auto& layout = collectionView_->collectionViewLayout();
    // With rates there are two rows and one gap between them; without rates the two options share
    // a single row. viewDidLayoutSubviews() uses this height for the grid's frame.
    gridHeight_ = hasTipPercentages_
                      ? layout.minimumLineSpacing() + kRateRowHeight + kCustomRowHeight
                      : kCustomRowHeight;
    view().setNeedsLayout();
}

Size KLVPaymentTipViewController::sizeForItemAtIndexPath(IndexPath path) {
    const double n = static_cast<double>(tipActions_.size());
    // The layout gets its size closure before collectionView_ is assigned, so a query that early
    // receives an empty size. It also keeps the divisions below away from an empty list.
    if (tipActions_.empty() || !collectionView_) {
        return {};
    }
    const double width = collectionView_->bounds().width();
    const double spacing = collectionView_->collectionViewLayout().minimumInteritemSpacing();
    const auto item = static_cast<double>(path.row);
    if (hasTipPercentages_) {
        if (item == n - 1) {
            return {width, kCustomRowHeight};
        }
        // The n - 1 options other than custom share the first row with n - 2 gaps. For a width of
        // 335, spacing 10 and n = 5 that is (335 - 30) / 4 = 76.25, floored to 76; four of them
        // and the gaps take 334. Rounding up could overflow the row and push an item onto the next
        // line.
        return {std::floor((width - spacing * (n - 2)) / (n - 1)), kRateRowHeight};
    }
    // The custom field gets about three quarters and no tip the rest. For a width of 335 and
    // spacing 10: 251 - 10 = 241 for custom, 335 - 241 - 10 = 84 for no tip, and both with the gap
    // fill the 335 exactly.
    const double custom = std::floor(0.75 * width) - spacing;
    return {item == 0 ? custom : width - custom - spacing, kCustomRowHeight};
}

KLVPaymentTipAction::Ptr KLVPaymentTipViewController::actionAtIndexPath(IndexPath path) const {
    // A negative row becomes a huge size_t and so falls outside the list like a row past the end.
    auto* action = objectAtIndexSafe(tipActions_, static_cast<size_t>(path.row));
    return action ? *action : nullptr;
}

std::optional<IndexPath>
KLVPaymentTipViewController::indexPathForAction(const KLVPaymentTipAction::Ptr& action) const {
    // Matches by identity, not by rate or amount, so two options with equal values stay distinct.
    // A null action ends the loop at once and gives none.
    for (size_t i = 0; action && i < tipActions_.size(); ++i) {
        if (tipActions_[i] == action) {
            return IndexPath::forRow(static_cast<long>(i), 0);
        }
    }
    return std::nullopt;
}

long KLVPaymentTipViewController::collectionViewNumberOfItemsInSection(
    platform::ui::CollectionView&, long) {
    return static_cast<long>(tipActions_.size());
}

std::shared_ptr<platform::ui::CollectionViewCell>
KLVPaymentTipViewController::collectionViewCellForItemAtIndexPath(
    platform::ui::CollectionView& collection, IndexPath path) {
    auto cell = std::dynamic_pointer_cast<KLVTwoLabelCell>(
        collection.dequeueReusableCell(KLVTwoLabelCell::kReuseIdentifier, path));
    if (cell) {
        configureCell(*cell, actionAtIndexPath(path));
    }
    return cell;
}

void KLVPaymentTipViewController::collectionViewDidSelectItemAtIndexPath(
    platform::ui::CollectionView&, IndexPath path) {
    if (auto action = actionAtIndexPath(path)) {
        setSelectedAction(action);
    }
}

std::optional<std::string>
KLVPaymentTipViewController::amountText(const KLVPaymentTipAction& action) const {
    // A missing amount differs from zero: none lets configureCell() choose a prompt, while zero is
    // formatted as a price.
    if (!action.tipAmount()) {
        return std::nullopt;
    }
    return checkoutPriceString(*this, action.tipAmount());
}

void KLVPaymentTipViewController::configureCell(KLVTwoLabelCell& cell,
                                                const KLVPaymentTipAction::Ptr& action) {
    if (!action) {
        return;
    }
    if (!action->isCustomAmount()) {
        configureSelectableCell(cell, action);
        return;
    }
    auto text = amountText(*action);
    bool placeholder = false;
    // The custom cell has three texts: the typed amount, a zero price while it is selected but
    // still empty, and the prompt to enter an amount while it is not selected.
    if (!text && action == selectedAction_) {
        text = checkoutPriceString(*this, Decimal());
    } else if (!text) {
        text = KLVSharedLocalizedString(std::string("kelvo_tipping_insert_amount"));
        placeholder = true;
    }
    // The prompt for another amount is light like a field's placeholder, yet reads at 4.5:1.
    const Color background = Color::white(1.0);
    cell.setTextTop(*text, std::nullopt);
    cell.setTextColor(placeholder ? platform::ui::placeholderColorOn(background) : styleColor(18));
    cell.setTextAlignment(hasTipPercentages_ ? platform::ui::TextAlignment::Center
                                             : platform::ui::TextAlignment::Left);
    cell.setBackgroundColor(background);
    // This is the colour of the screen's background, so the custom cell shows no outline, selected
    // or not.
    cell.layer().setBorderColor(styleColor(2));
}

void KLVPaymentTipViewController::configureSelectableCell(KLVTwoLabelCell& cell,
                                                          const KLVPaymentTipAction::Ptr& action) {
    const Decimal rate = action->tipPercentage().value_or(Decimal());
    // The zero rate is what marks no tip, so a zero rate among the merchant's rates would be
    // labelled the same way.
    if (rate.isZero()) {
        cell.setFontTop(KelvoFont::kelvoFontOfSize(14.0), std::nullopt);
        cell.setTextTop(KLVSharedLocalizedString(std::string("kelvo_tipping_no_tip")),
                        std::nullopt);
    } else {
        // Cells are reused, and this one may last have shown no tip with its own font, so the font
        // has to be set on both branches.
        cell.setFontTop(std::nullopt, std::nullopt);
        cell.setTextTop(KLVPaymentTipAction::percentLabel(rate, merchantLocale_),
                        amountText(*action));
    }
    bool selected = action == selectedAction_;
    cell.layer().setBorderColor(styleColor(selected ? 23 : 5));
    cell.setTextColor(styleColor(selected ? 20 : 18));
    cell.setBackgroundColor(selected ? styleColor(23) : Color::white(1.0));
    cell.setTextAlignment(platform::ui::TextAlignment::Center);
}

// Reconfigures visible cells in place instead of reloading the grid, so the colour changes can run
// inside the animation of setSelectedAction(). Cells off screen need no update, as they are
// configured when they are dequeued.
void KLVPaymentTipViewController::updateAllCells() {
    for (auto* cell : collectionView_->visibleCells()) {
        auto* two = dynamic_cast<KLVTwoLabelCell*>(cell);
        for (size_t i = 0; two && i < tipActions_.size(); ++i) {
            if (collectionView_->cellForItemAtIndexPath(
                    IndexPath::forRow(static_cast<long>(i), 0)) == cell) {
                configureCell(*two, tipActions_[i]);
            }
        }
    }
}

// The one place where the selection changes. It refreshes the button, drops a typed amount when
// custom is left, and switches the keypad before animating to the new layout. Choosing the
// selected option again returns early, so a tap on the custom cell keeps what was typed.
void KLVPaymentTipViewController::setSelectedAction(const KLVPaymentTipAction::Ptr& action) {
    if (action == selectedAction_) {
        return;
    }
    // Has to be read before selectedAction_ is overwritten below, or leaving the custom option
    // would go unnoticed.
    bool wasCustom = selectedAction_ && selectedAction_->isCustomAmount();
    bool isCustom = action && action->isCustomAmount();
    selectedAction_ = action;
    updatePaymentButton();
    // Moving from one rate to another leaves the keypad and the title as they are, so the layout
    // flags need no update.
    if (wasCustom != isCustom) {
        if (wasCustom) {
            resetCustomAmount();
        }
        updateLayoutConstraintsForNumPadVisibility();
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    platform::ui::View::animate(
        std::chrono::milliseconds(350), {}, platform::ui::AnimationCurve::EaseOut,
        [weak, isCustom] {
            auto self = std::static_pointer_cast<KLVPaymentTipViewController>(weak.lock());
            if (!self) {
                return;
            }
            // Carries out the layout requested above inside the animation block, so the new frames
            // are animated and do not jump.
            self->view().layoutIfNeeded();
            self->updateAllCells();
            // The title fades only where its space is given up; elsewhere its alpha is left alone.
            if (self->verticalSpaceIsLimited()) {
                self->labelTitle_->setAlpha(isCustom ? 0 : 1);
            }
        });
}

bool KLVPaymentTipViewController::verticalSpaceIsLimited() const {
    return isShortPhone() && hasTipPercentages_;
}

void KLVPaymentTipViewController::updateLayoutConstraintsForNumPadVisibility() {
    bool custom = selectedAction_ && selectedAction_->isCustomAmount();
    numPadShown_ = custom;
    // The title gives way only on a short phone with rates, where the two rows of the grid and the
    // keypad compete for height. This sets flags; the frames follow in viewDidLayoutSubviews().
    titleShown_ = !(custom && verticalSpaceIsLimited());
    view().setNeedsLayout();
}

// Title, grid, then the payment button at the bottom with the keypad above it while shown.
void KLVPaymentTipViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    auto b = view().bounds();
    auto* nav = paymentNavigationController();
    double top = (nav ? nav->transactionSummaryViewHeightIncludingFlap(false) : 0) +
                 topLayoutInset_NRV(*this);
    // Clamped because a view narrower than both margins, such as one not yet sized, would give a
    // negative width.
    double width = std::max(0.0, b.width() - 2 * kMargin);
    labelTitle_->setFrame({kMargin, top, width, kTitleHeight});
    // When the title is hidden the grid moves up by its 40, keeping a gap of 10 below the top
    // area.
    double gridTop = top + (titleShown_ ? kTitleHeight : 0) + 10;
    collectionView_->setFrame({kMargin, gridTop, width, gridHeight_});
    double buttonTop = b.height() - bottomLayoutInset_NRV(*this) - kMargin - kButtonHeight;
    buttonPayment_->setFrame({kMargin, buttonTop, width, kButtonHeight});
    double padHeight = numPadShown_ ? kNumPadHeight : 0;
    // Worked up from the button: in a view 667 high without a bottom inset the button starts at
    // 597 and the keypad at 597 - 20 - 216 = 361. While hidden the container has no height and
    // sits at 577.
    containerViewNumPad_->setFrame({0, buttonTop - kMargin - padHeight, b.width(), padHeight});
    containerViewNumPad_->setHidden(!numPadShown_);
    if (numPad_) {
        // The container's frame has just changed, so the keypad is fitted to it again. The pad is
        // still null if layout runs before loadNumPad().
        fillContainer(*numPad_, {});
    }
    // Item sizes depend on the width, so a new size needs a reload. Without this test each layout
    // pass would reload the grid, including those that only show or hide the keypad.
    if (b.size != lastLayoutedBoundsSize_) {
        lastLayoutedBoundsSize_ = b.size;
        collectionView_->reloadData();
    }
}

void KLVPaymentTipViewController::viewWillAppear(bool animated) {
    KLVPaymentNavigationSubViewController::viewWillAppear(animated);
    view().setNeedsLayout();
    // Clears a tip stored earlier when the user comes back to this screen. The selection itself
    // stays, and the payment button stores it again.
    persistTipAmount(std::nullopt);
    // Without rates the amount field is the main choice, so it is selected at once and the keypad
    // is shown. With rates the user starts with no selection and an inactive button.
    if (!hasTipPercentages_ && !selectedAction_) {
        setSelectedAction(customTipAction_);
    }
}

void KLVPaymentTipViewController::viewWillDisappear(bool animated) {
    KLVPaymentNavigationSubViewController::viewWillDisappear(animated);
    // No parent means the screen was removed from its container, so its tip must not stay on the
    // request. When another screen merely covers this one, the parent is still set and the tip is
    // kept.
    if (!parentViewController()) {
        persistTipAmount(std::nullopt);
    }
}

void KLVPaymentTipViewController::numPadDidTapString(KLVNumPad&, const std::string& string) {
    // A refused key, for instance one that would pass the maximum, leaves the custom action's
    // amount unchanged and shakes the cell.
    if (financialNumberStringForCustomTip_.appendString(string)) {
        customTipAction_->setTipAmount(financialNumberStringForCustomTip_.decimalNumber());
    } else {
        badCharacterWasTyped();
    }
    numPadChanged();
}

void KLVPaymentTipViewController::numPadDidTapClearAll(KLVNumPad&) {
    resetCustomAmount();
    numPadChanged();
}

void KLVPaymentTipViewController::numPadChanged() {
    updatePaymentButton();
    // Just the custom cell depends on the typed amount. If it is not on screen the lookup gives
    // null, the cast stays null and the step is skipped.
    if (auto path = indexPathForAction(customTipAction_)) {
        if (auto* cell =
                dynamic_cast<KLVTwoLabelCell*>(collectionView_->cellForItemAtIndexPath(*path))) {
            configureCell(*cell, customTipAction_);
        }
    }
    auto amount = financialNumberStringForCustomTip_.decimalNumber();
    numPad_->setNonZeroKeysEnabled(amount && !amount->isZero());
}

void KLVPaymentTipViewController::resetCustomAmount() {
    // The typed digits and the action's amount describe the same value and must be cleared
    // together; otherwise the next key would be added to digits the cell no longer shows. The
    // amount becomes none, not zero, so custom has no payable amount.
    financialNumberStringForCustomTip_.clearAll();
    customTipAction_->setTipAmount(std::nullopt);
}

void KLVPaymentTipViewController::badCharacterWasTyped() {
    if (auto path = indexPathForAction(customTipAction_)) {
        if (auto* cell = collectionView_->cellForItemAtIndexPath(*path)) {
            wobble(*cell);
        }
    }
}

Decimal KLVPaymentTipViewController::selectedTipAmountOrZero() const {
    return selectedAction_ ? selectedAction_->tipAmount().value_or(Decimal()) : Decimal();
}

void KLVPaymentTipViewController::updatePaymentButton() {
    // Having an amount is what counts, not its size: no tip carries zero and enables the button,
    // while custom without a typed amount does not.
    bool enabled = selectedAction_ && selectedAction_->tipAmount();
    buttonPayment_->setEnabled(enabled);
    buttonPayment_->setTitle(
        enabled ? formatWithArgument(
                      KLVSharedLocalizedString(std::string("kelvo_tipping_button_active")),
                      checkoutPriceString(*this, totalWithSelectedTip()))
                : KLVSharedLocalizedString(std::string("kelvo_tipping_button_inactive")));
    buttonPayment_->layoutIfNeeded();
}

void KLVPaymentTipViewController::persistTipAmount(const std::optional<Decimal>& amount) {
    // The cached pointer is set in viewDidLoad(); a call before that looks the manager up instead.
    auto* manager = paymentManager_ ? paymentManager_ : &checkoutPaymentManager(*this);
    if (auto request = manager->checkoutRequest()) {
        request->setTipAmount(amount);
    }
}

void KLVPaymentTipViewController::buttonTappedPayment() {
    // Stored before the step is handled, so the tip is already on the request when the checkout
    // goes on. With no selection this stores zero, not none.
    persistTipAmount(selectedTipAmountOrZero());
    if (selectedAction_) {
        const auto& rate = selectedAction_->tipPercentage();
        // The missing rate must be tested first, since the next test dereferences it.
        const unsigned action = !rate            ? KLVAnalyticsActionTipCustomAmount
                                : rate->isZero() ? KLVAnalyticsActionTipNone
                                                 : KLVAnalyticsActionTipRate;
        reportToAnalytics([action](KLVAnalytics& a) { a.logCheckoutWithAction(action, {}, {}); });
    }
    auto step = stepController_.lock();
    auto buttons = screen_ ? screen_->buttons() : KLVJSSignupScreen::ButtonList{};
    // The screen model's last button is the one that continues. If the step controller is gone or
    // there are no buttons, the tap ends here with the tip already stored; back() on an empty list
    // would be undefined.
    if (step && !buttons.empty()) {
        step->handleSignupButton(buttons.back(), false);
    }
}

} // namespace payment
