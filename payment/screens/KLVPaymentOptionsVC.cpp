/*
 * Lists a signup screen's payment options in a table and hands the tapped one to the step
 * controller. viewDidLoad() fills gridButtonArray_ before it connects the table, and the row
 * methods then map rows to that array, with a spacer row between neighbouring options. Option and
 * spacer rows share one kind of cell, so setupCell() sets the full look each time. Icons come from
 * the resource manager, at once if cached and otherwise when the download ends.
 */
#include "payment/screens/KLVPaymentOptionsVC.h"

#include "payment/NRVUIElements/KLVAnalytics.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/NRVLayout.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVPaymentOptionsCell.h"
#include "platform/ui/ImageView.h"

namespace payment {

using platform::ui::Color;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

std::shared_ptr<KLVPaymentOptionsVC> KLVPaymentOptionsVC::dialogControllerWithScreen(
    std::shared_ptr<KLVJSSignupScreen> screen,
    std::weak_ptr<KLVCheckoutStepController> stepController) {
    // Has to be owned by a shared_ptr, because viewDidLoad() calls shared_from_this().
    auto vc = std::make_shared<KLVPaymentOptionsVC>();
    vc->screen_ = std::move(screen);
    vc->stepController_ = std::move(stepController);
    return vc;
}

TableView& KLVPaymentOptionsVC::tableView() {
    // Asking for the view loads it, and loadView() is what creates the table; without this call
    // table_ could still be null.
    view();
    return *table_;
}

platform::ui::Label& KLVPaymentOptionsVC::subTitleLabel() {
    view();
    return *subTitle_;
}

void KLVPaymentOptionsVC::loadView() {
    KLVPaymentNavigationSubViewController::loadView();
    subTitle_ = platform::ui::make<platform::ui::Label>();
    subTitle_->setNumberOfLines(2);
    subTitle_->setTextAlignment(platform::ui::TextAlignment::Center);
    // Layout keeps x and width from here and replaces the vertical position and the height. A view
    // 375 wide gives a label of 335.
    subTitle_->setFrame({20, 0, view().bounds().width() - 40, 40});
    table_ = platform::ui::make<TableView>();
    table_->setFrame(view().bounds());
    view().addSubview(subTitle_);
    view().addSubview(table_);
}

void KLVPaymentOptionsVC::viewDidLoad() {
    KLVPaymentNavigationSubViewController::viewDidLoad();
    view().setBackgroundColor(colorForStyle(2).value_or(Color::white(0.95)));
    setTitle(screen_ ? screen_->title().value_or("") : "");
    setupButtons();
    auto disabledText = screen_ ? screen_->paymentOptionsDisabledText() : std::nullopt;
    // A missing and an empty text both hide the label, and viewDidLayoutSubviews() then gives its
    // space to the table.
    bool showsSubtitle = disabledText && !disabledText->empty();
    subTitle_->setText(showsSubtitle ? *disabledText : "");
    subTitle_->setHidden(!showsSubtitle);
    table_->setBackgroundColor(view().backgroundColor());
    auto self = std::static_pointer_cast<KLVPaymentOptionsVC>(shared_from_this());
    table_->setDataSource(std::static_pointer_cast<platform::ui::TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<platform::ui::TableViewDelegate>(self));
}

void KLVPaymentOptionsVC::setupButtons() {
    // A manager set earlier is kept; the shared one is only the fallback.
    if (!resourceManager_) {
        resourceManager_ = &ZUDResourceManager::sharedInstance();
    }
    // Cleared first, so that without a screen the table is empty instead of showing earlier
    // options.
    gridButtonArray_.clear();
    if (screen_) {
        gridButtonArray_ = screen_->paymentOptionsButtonsForGrid();
    }
}

// The content sits below the summary bar and its flap.
void KLVPaymentOptionsVC::viewDidAppear(bool animated) {
    KLVPaymentNavigationSubViewController::viewDidAppear(animated);
    // Reported at each appearance, so coming back from a later screen makes this the current one
    // again.
    reportToAnalytics(
        [](KLVAnalytics& a) { a.updateCurrentScreen(KLVAnalyticsScreenPaymentOptions); });
}

void KLVPaymentOptionsVC::viewDidLayoutSubviews() {
    KLVPaymentNavigationSubViewController::viewDidLayoutSubviews();
    auto* nav = paymentNavigationController();
    // The flap's height is counted even when the flap has no text, so the table does not jump when
    // a hint appears. With a summary height of 66 and an inset of 64, top is 130: the table starts
    // at 150, or, with the subtitle at 140 to 180, at 190.
    double top = (nav ? nav->transactionSummaryViewHeightIncludingFlap(true) : 0) +
                 topLayoutInset_NRV(*this);
    double tableTop = top + 20;
    if (!subTitle_->isHidden()) {
        auto sub = subTitle_->frame();
        subTitle_->setFrame({sub.origin.x, top + 10, sub.width(), 40});
        tableTop = top + 10 + 40 + 10;
    }
    auto t = table_->frame();
    // The table reaches the view's lower edge: in a view 667 high, a start at 190 leaves 477. A
    // view shorter than the start gives a height of 0, not a negative one.
    table_->setFrame(
        {t.origin.x, tableTop, t.width(), std::max(0.0, view().bounds().height() - tableTop)});
}

std::shared_ptr<KLVJSSignupButton> KLVPaymentOptionsVC::gridButtonAtIndex(size_t index) const {
    // Null for an index out of range, which the callers treat like a spacer row.
    return index < gridButtonArray_.size() ? gridButtonArray_[index] : nullptr;
}

void KLVPaymentOptionsVC::buttonTap(const std::shared_ptr<KLVJSSignupButton>& button) {
    // Once the step controller is gone, a tap has no effect.
    if (auto step = stepController_.lock()) {
        step->handleSignupButton(button, true);
    }
}

long KLVPaymentOptionsVC::tableViewNumberOfRowsInSection(TableView&, long) {
    long n = static_cast<long>(gridButtonArray_.size());
    // Three options make five rows: options at 0, 2 and 4, spacers at 1 and 3, none after the
    // last. Zero is handled apart because the formula would give -1.
    return n == 0 ? 0 : 2 * n - 1;
}

double KLVPaymentOptionsVC::tableViewHeightForRowAtIndexPath(TableView&, IndexPath path) {
    if (path.row % 2 == 1) {
        return spacerHeight;
    }
    return KLVIsPad() ? padRowHeight : phoneRowHeight;
}

std::shared_ptr<TableViewCell> KLVPaymentOptionsVC::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                   IndexPath path) {
    // Both kinds of row use the same identifier, so a dequeued cell may have served as either.
    auto cell = table.dequeueReusableCell(KLVPaymentOptionsCell::reuseIdentifier);
    if (!cell) {
        cell = std::make_shared<KLVPaymentOptionsCell>();
    }
    setupCell(*cell, path);
    return cell;
}

void KLVPaymentOptionsVC::setupCell(TableViewCell& cell, IndexPath path) {
    // Even rows hold options at half their number, so row 4 shows option 2; odd rows get null and
    // become spacers.
    auto option =
        path.row % 2 == 0 ? gridButtonAtIndex(static_cast<size_t>(path.row / 2)) : nullptr;
    auto* text = cell.textLabel();
    // A reused cell may still be dimmed, tappable or white from an option row, so those settings
    // are undone here. Taking the view's own background makes the row look like a gap.
    if (!option) {
        text->setHidden(true);
        cell.imageView().setHidden(true);
        cell.setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
        cell.setAccessoryType(platform::ui::TableViewCellAccessoryType::None);
        cell.setUserInteractionEnabled(false);
        cell.setAlpha(1);
        cell.setBackgroundColor(view().backgroundColor());
        cell.contentView().setBackgroundColor(view().backgroundColor());
        return;
    }
    bool enabled = option->isEnabled();
    cell.setBackgroundColor(Color::whiteColor());
    cell.contentView().setBackgroundColor(Color::whiteColor());
    cell.setSelectionStyle(platform::ui::TableViewCellSelectionStyle::Gray);
    text->setHidden(false);
    cell.imageView().setHidden(false);
    cell.setAccessoryType(enabled ? platform::ui::TableViewCellAccessoryType::DisclosureIndicator
                                  : platform::ui::TableViewCellAccessoryType::None);
    // A disabled option stays in the list but is dimmed, has no arrow and takes no touches. Both
    // states are written each time, as the cell may come from a row in the other one.
    cell.setUserInteractionEnabled(enabled);
    cell.setAlpha(enabled ? 1 : 0.35);
    text->setText(option->name().value_or(""));
    text->setTextColor(colorForStyle(18, enabled ? kControlStateNormal : kControlStateDisabled)
                           .value_or(Color::black()));
    text->setFont(KLVIsPad() ? KelvoFont::kelvoBoldFontOfSize(20) : KelvoFont::kelvoFontOfSize(18));
    setupIcon(cell, *option, path);
}

// A cached icon shows at once; a downloaded one goes into whichever cell then stands at the
// row, without reloading the table, and only while the table still exists.
void KLVPaymentOptionsVC::setupIcon(TableViewCell& cell, const KLVJSSignupButton& option,
                                    IndexPath path) {
    // screen_ needs no check: options are loaded only from a screen, so without one no row gets
    // this far.
    auto address = screen_->imageResourceURLStringForRef(option.ref());
    platform::ui::Image::Ptr image;
    if (address && !address->empty()) {
        // An option without an address skips the lookup and keeps the placeholder.
        image = resourceManager_->cachedImageForImageURLString(*address, false);
        if (!image) {
            std::weak_ptr<TableView> weakTable = table_;
            resourceManager_->loadImageForURLString(
                *address, true, [weakTable, path](platform::ui::Image::Ptr loaded) {
                    auto table = weakTable.lock();
                    auto* target = table ? table->cellForRowAtIndexPath(path) : nullptr;
                    if (loaded && target) {
                        target->imageView().setImage(loaded);
                        // KLVPaymentOptionsCell places the name by the icon's width, which can
                        // change when the loaded image replaces the placeholder.
                        target->setNeedsLayout();
                    }
                });
        }
    }
    // Set even while a download is running, so a reused cell does not keep the icon of its former
    // row.
    cell.imageView().setImage(image ? image
                                    : kelvoSharedImageNamed("paymentMethodIcon-placeholder"));
}

void KLVPaymentOptionsVC::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
    auto option =
        path.row % 2 == 0 ? gridButtonAtIndex(static_cast<size_t>(path.row / 2)) : nullptr;
    // Done before the option is checked, so no row stays highlighted, whether or not the tap leads
    // anywhere.
    table.deselectRowAtIndexPath(path, true);
    // The state is read anew, so an option disabled after its cell was set up is not passed on.
    if (option && option->isEnabled()) {
        buttonTap(option);
    }
}

} // namespace payment
