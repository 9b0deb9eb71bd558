/*
 * Builds the payment method table from the merchant's stored settings and writes taps and switch
 * changes back to them. updatePreferences copies the sections, the readers and the current choice
 * into fields; the table callbacks answer from these together with feature states read live. A tap
 * on a reader goes through setSelectedItem, a switch through stateSwitchChanged. Both show an
 * overlay, wait for the settings to answer, refresh the fields and redraw. Choosing a reader that
 * supports it leads on to terminal set-up, whose success closes this screen.
 */
#include "payment/reader-setup/container/ZUDSettingReaderManualSelectVC.h"

#include "payment/NRVUIElements/KLVAnalytics.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/ZUDNetworkActivityView.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/reader-setup/container/KLVTerminalSetupNavigationController.h"
#include "payment/reader-setup/container/ZUDSettingReaderManualSelectCell.h"
#include "payment/reader-setup/firmware/KLVLocalized.h"
#include "payment/screens/ZUDTableView.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/NRVCashierWebService.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace payment {

namespace ui = platform::ui;

namespace {

constexpr KLVColorStyle kTextStyle = 18;
constexpr KLVColorStyle kBackgroundStyle = 2;

ui::Color styleColor(KLVColorStyle style) {
    return colorForStyle(style).value_or(ui::Color::black());
}

// These are the states that get a switch; an enforced method counts as in use but has none.
bool isOnOrOff(NRVFeatureState state) {
    return state == NRVFeatureStateOn || state == NRVFeatureStateOff;
}

bool isEnforcedOrOn(NRVFeatureState state) {
    return state == NRVFeatureStateEnforced || state == NRVFeatureStateOn;
}

std::string switchTitle(NRVFeatureType type) {
    switch (type) {
    case NRVFeatureTypeCashPayment:
        return localized("payment_setting_cash_payment");
    case NRVFeatureTypeMobilePayment:
        return localized("KLVReaderSettingCellTitleToggleMobilePayment");
    default:
        return localized("KLVReaderSettingCellTitleToggleCardReaders");
    }
}

} // namespace

// The object must be owned by a shared_ptr from the start, because weakSelf relies on
// shared_from_this.
std::shared_ptr<ZUDSettingReaderManualSelectVC> ZUDSettingReaderManualSelectVC::create() {
    return std::shared_ptr<ZUDSettingReaderManualSelectVC>(new ZUDSettingReaderManualSelectVC());
}

std::string ZUDSettingReaderManualSelectVC::title() {
    return localized("kelvo_navigation_payment_methods");
}

std::shared_ptr<NRVCashierUserDefaults> ZUDSettingReaderManualSelectVC::defaults() {
    return NRVCashierWebService::defaultService().userDefaults();
}

// Without a settings object every type reads as unavailable, which leaves the table with no
// sections.
NRVFeatureState ZUDSettingReaderManualSelectVC::stateOf(NRVFeatureType type) {
    const auto held = defaults();
    return held ? held->stateForFeatureType(type) : NRVFeatureStateUnavailable;
}

void ZUDSettingReaderManualSelectVC::loadView() {
    table_ = std::make_shared<ZUDTableView>(ui::Rect{}, ui::TableViewStyle::Grouped);
    // Both roles are handed over as weak pointers, since this object owns the table.
    table_->setDataSource(weakSelf());
    table_->setDelegate(weakSelf());
    table_->setRowHeight(kRowHeight);
    table_->setBackgroundColor(styleColor(kBackgroundStyle));
    setView(table_);
}

void ZUDSettingReaderManualSelectVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setupHeaderIfNeeded();
    updatePreferences();
    navigationItem().setTitle(title());
    // The button belongs to this controller's own navigation item, so a strong capture would keep
    // the controller alive through its button.
    std::weak_ptr<ZUDSettingReaderManualSelectVC> weak = weakSelf();
    navigationItem().setRightBarButtonItem(
        std::make_shared<ui::BarButtonItem>(ui::SystemItem::Done, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) {
                self->dismissScreen();
            }
        }));
}

void ZUDSettingReaderManualSelectVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    reportToAnalytics(
        [](KLVAnalytics& a) { a.updateCurrentScreen(KLVAnalyticsScreenCheckoutPreferences); });
}

void ZUDSettingReaderManualSelectVC::setupHeaderIfNeeded() {
    if (!table_->tableHeaderView()) {
        // The cast holds because loadView puts a ZUDTableView into table_.
        static_cast<ZUDTableView&>(*table_).setHeaderWithText(
            localized("KLVReaderSettingHeaderText"), KelvoFont::kelvoFontOfSize(14),
            styleColor(kTextStyle), ui::TextAlignment::Center);
    }
}

// Reads the settings afresh into the fields. It redraws only when the list of sections differs
// from an earlier, non-empty one, so a caller that changed just the chosen reader must reload the
// table itself.
void ZUDSettingReaderManualSelectVC::updatePreferences() {
    std::vector<NRVFeatureType> list;
    // An enforced cash or mobile method gets no section, as there would be nothing to switch.
    // Reader payment keeps its section when enforced, because the readers are still listed there.
    for (NRVFeatureType type : {NRVFeatureTypeCashPayment, NRVFeatureTypeMobilePayment}) {
        if (isOnOrOff(stateOf(type))) {
            list.push_back(type);
        }
    }
    if (stateOf(NRVFeatureTypeReaderPayment) != NRVFeatureStateUnavailable) {
        list.push_back(NRVFeatureTypeReaderPayment);
    }
    // Going from cash and readers to readers alone counts as a change; the first fill from an
    // empty list does not.
    const bool changed = !sections_.empty() && list != sections_;
    sections_ = list;
    const auto held = defaults();
    // The readers are dropped while reader payment is off, so its section shrinks to the switch
    // row.
    readerPreferences_.reset();
    if (held && isEnforcedOrOn(stateOf(NRVFeatureTypeReaderPayment))) {
        readerPreferences_ = held->checkoutPreferences();
    }
    cachedSelectedPreference_ = held ? held->selectedCheckoutPreference() : nullptr;
    if (changed && table_) {
        table_->reloadData();
    }
}

NRVFeatureType ZUDSettingReaderManualSelectVC::typeForSection(long section) const {
    return section >= 0 && size_t(section) < sections_.size() ? sections_[size_t(section)]
                                                              : NRVFeatureType(0);
}

// The position can differ after each updatePreferences, so look it up again after a refresh
// instead of keeping it.
long ZUDSettingReaderManualSelectVC::sectionForType(NRVFeatureType type) const {
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i] == type) {
            return long(i);
        }
    }
    return -1;
}

bool ZUDSettingReaderManualSelectVC::shouldShowSwitchForType(NRVFeatureType type) const {
    return isOnOrOff(stateOf(type));
}

bool ZUDSettingReaderManualSelectVC::isSwitchCellAtIndexPath(ui::IndexPath path) const {
    return path.row == 0 && shouldShowSwitchForType(typeForSection(path.section));
}

std::shared_ptr<KLVCheckoutPreference>
ZUDSettingReaderManualSelectVC::preferenceAtIndexPath(ui::IndexPath path) const {
    // Where a switch is shown it takes row 0 and moves the readers down by one: row 3 is then
    // reader 2, but reader 3 when reader payment is enforced. The switch row itself gives -1 and
    // so no preference.
    const long index =
        shouldShowSwitchForType(typeForSection(path.section)) ? path.row - 1 : path.row;
    if (!readerPreferences_ || index < 0 || size_t(index) >= readerPreferences_->size()) {
        return nullptr;
    }
    return (*readerPreferences_)[size_t(index)];
}

long ZUDSettingReaderManualSelectVC::numberOfSectionsInTableView(ui::TableView&) {
    return long(sections_.size());
}

// With three readers, reader payment has four rows when on, three when enforced and one when off.
// The count must agree with the row shift in preferenceAtIndexPath.
long ZUDSettingReaderManualSelectVC::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    const NRVFeatureType type = typeForSection(section);
    if (type != NRVFeatureTypeReaderPayment) {
        return 1;
    }
    const long count = readerPreferences_ ? long(readerPreferences_->size()) : 0;
    const NRVFeatureState state = stateOf(type);
    if (isOnOrOff(state)) {
        return count + 1;
    }
    return state == NRVFeatureStateEnforced ? count : 0;
}

double ZUDSettingReaderManualSelectVC::tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                                                        ui::IndexPath path) {
    // A switch row is two thirds as high as a reader row: with a row height of 80 it is 53.
    return isSwitchCellAtIndexPath(path) ? std::round(2 * table.rowHeight() / 3)
                                         : table.rowHeight();
}

std::shared_ptr<ui::TableViewCell>
ZUDSettingReaderManualSelectVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                               ui::IndexPath path) {
    auto cell = table.dequeueReusableCell(ZUDSettingReaderManualSelectCell::kReuseIdentifier);
    if (!cell) {
        cell = std::make_shared<ZUDSettingReaderManualSelectCell>();
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Both kinds of row share one reuse identifier, so a recycled cell may still carry a switch.
    // setupPreferenceCell does not remove it, hence the reset here.
    cell->setAccessoryView(nullptr);
    if (isSwitchCellAtIndexPath(path)) {
        setupSwitchCell(*cell, typeForSection(path.section));
    } else {
        setupPreferenceCell(*cell, path, preferenceAtIndexPath(path));
    }
    return cell;
}

void ZUDSettingReaderManualSelectVC::setupSwitchCell(ui::TableViewCell& cell, NRVFeatureType type) {
    auto control = std::make_shared<ui::Switch>();
    // The tag is how stateSwitchChanged later learns which payment method the switch belongs to.
    control->setTag(int(type));
    control->setOn(isEnforcedOrOn(stateOf(type)));
    // The table holds the cell and its switch, and this controller holds the table, so a strong
    // capture would close a circle.
    std::weak_ptr<ZUDSettingReaderManualSelectVC> weak = weakSelf();
    control->addAction(ui::ControlEvent::ValueChanged, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->stateSwitchChanged(static_cast<ui::Switch&>(sender));
        }
    });
    cell.setAccessoryView(control);
    // Clearing a recycled picture also lets the cell's layout start the text at its left margin.
    cell.imageView().setImage(nullptr);
    cell.textLabel()->setText(switchTitle(type));
    cell.textLabel()->setFont(KelvoFont::kelvoBoldFontOfSize(18));
    cell.textLabel()->setTextColor(styleColor(kTextStyle));
    cell.detailTextLabel()->setText("");
    cell.setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell.setSelected(false);
}

void ZUDSettingReaderManualSelectVC::setupPreferenceCell(
    ui::TableViewCell& cell, ui::IndexPath path,
    const std::shared_ptr<KLVCheckoutPreference>& preference) {
    // A true result implies that the preference is not null, which the subtitle below depends on.
    // Readers are compared with isEqual, not by pointer.
    const bool selected = preference && cachedSelectedPreference_ &&
                          preference->isEqual(cachedSelectedPreference_.get());
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    cell.setSelected(selected);
    cell.textLabel()->setText(preference ? preference->title().value_or("") : "");
    cell.textLabel()->setFont(KelvoFont::kelvoFontOfSize(18));
    cell.textLabel()->setNumberOfLines(3);
    cell.textLabel()->setTextColor(selected ? tintColor() : styleColor(kTextStyle));
    // The hint appears only on the chosen reader, because a tap on that row opens set-up instead
    // of selecting again.
    cell.detailTextLabel()->setText(selected && preference->supportsTerminalSetup()
                                        ? localized("KLVReaderSettingCellSubtitleTapToSetup")
                                        : "");
    cell.detailTextLabel()->setTextColor(styleColor(kTextStyle));
    cell.setAccessoryType(selected ? ui::TableViewCellAccessoryType::Checkmark
                                   : ui::TableViewCellAccessoryType::None);
    const std::string address = preference ? preference->imageURLString().value_or("") : "";
    auto& images = ZUDResourceManager::sharedInstance();
    auto image = address.empty() ? nullptr : images.cachedImageForImageURLString(address, false);
    // The placeholder stands in when there is no address, and until a download has finished.
    cell.imageView().setImage(image ? image
                                    : kelvoSharedImageNamed("paymentMethodIcon-placeholder"));
    if (!image && !address.empty()) {
        std::weak_ptr<ZUDSettingReaderManualSelectVC> weak = weakSelf();
        // The cell is looked up by its path when the picture arrives, since the cell filled here
        // may have been recycled for another row by then. If the table has no cell for that path,
        // the picture is not set.
        images.loadImageForURLString(address, true, [weak, path](auto loaded) {
            auto self = weak.lock();
            auto* shown = self && loaded ? self->table_->cellForRowAtIndexPath(path) : nullptr;
            if (shown) {
                shown->imageView().setImage(loaded);
            }
        });
    }
}

void ZUDSettingReaderManualSelectVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                      ui::IndexPath path) {
    // False means that no write was started, so the highlight is taken back at once. After true,
    // the redraw in the completion settles how the row looks.
    if (!setSelectedItem(preferenceAtIndexPath(path))) {
        table.deselectRowAtIndexPath(path, true);
    }
}

// Returns true only when a write to the settings was started. A null preference, absent settings
// or the reader already chosen give false.
bool ZUDSettingReaderManualSelectVC::setSelectedItem(
    const std::shared_ptr<KLVCheckoutPreference>& preference) {
    const auto held = defaults();
    if (!preference || !held) {
        return false;
    }
    // Tapping the current reader again writes nothing and goes straight to its set-up.
    if (cachedSelectedPreference_ && preference->isEqual(cachedSelectedPreference_.get())) {
        showSetupFlowIfNeeded();
        return false;
    }
    auto overlay = std::make_shared<ZUDNetworkActivityView>();
    overlay->show();
    std::weak_ptr<ZUDSettingReaderManualSelectVC> weak = weakSelf();
    // The callback shares ownership of the overlay, so it can be taken down even if this
    // controller has gone by the time the answer comes.
    held->setSelectedCheckoutPreference(preference, [weak, overlay](auto, bool success) {
        auto self = weak.lock();
        if (!self) {
            overlay->dismiss();
            return;
        }
        // The refresh must come before showSetupFlowIfNeeded, which reads the cached choice. The
        // reload is needed as well, because updatePreferences does not redraw for a new choice
        // alone. Both also run after a failure, so the table shows what the settings hold.
        self->updatePreferences();
        self->table_->reloadData();
        if (!success) {
            overlay->dismissWithSuccess(false);
            return;
        }
        overlay->dismiss();
        self->showSetupFlowIfNeeded();
    });
    return true;
}

void ZUDSettingReaderManualSelectVC::showSetupFlowIfNeeded() {
    if (!cachedSelectedPreference_ || !cachedSelectedPreference_->supportsTerminalSetup()) {
        return;
    }
    // The container may be null, and then nothing is presented. Its result comes back through
    // terminalSetupDidDismissFromState.
    if (auto setup = KLVTerminalSetupNavigationController::terminalSetup()) {
        setup->setSetupDelegate(weakSelf());
        present(setup, true);
    }
}

// Refuses to turn off the last payment method in use. Turning one on is accepted without counting.
bool ZUDSettingReaderManualSelectVC::isValidSwitchState(ui::Switch* control) {
    if (!control) {
        return false;
    }
    if (control->isOn()) {
        return true;
    }
    // The settings still hold the old state here, so the method being switched off is counted too.
    // With cash on and readers enforced the count is 2 and cash may go; with cash alone it is 1
    // and the change is refused.
    int on = 0;
    for (NRVFeatureType type :
         {NRVFeatureTypeCashPayment, NRVFeatureTypeMobilePayment, NRVFeatureTypeReaderPayment}) {
        on += isEnforcedOrOn(stateOf(type)) ? 1 : 0;
    }
    if (on > 1) {
        return true;
    }
    ui::AlertView::create(localized("KLVReaderSettingToggleAlertTitle"),
                          localized("KLVReaderSettingToggleAlertMessage"), {}, std::nullopt,
                          {localized("OK")})
        ->show();
    // The wait holds the switch weakly, because a redraw may replace it before the half second is
    // over.
    std::weak_ptr<ui::View> weakSwitch =
        std::static_pointer_cast<ui::View>(control->shared_from_this());
    platform::mainQueue().after(platform::seconds(0.5), [weakSwitch] {
        if (auto shown = std::dynamic_pointer_cast<ui::Switch>(weakSwitch.lock())) {
            // The refused switch has already moved to off, so it is moved back; the settings were
            // not touched.
            shown->setOn(true, true);
        }
    });
    return false;
}

void ZUDSettingReaderManualSelectVC::stateSwitchChanged(ui::Switch& control) {
    if (!isValidSwitchState(&control)) {
        return;
    }
    auto overlay = std::make_shared<ZUDNetworkActivityView>();
    overlay->show();
    const auto type = NRVFeatureType(control.tag());
    const auto held = defaults();
    if (!held || type < NRVFeatureTypeCashPayment || type > NRVFeatureTypeReaderPayment) {
        // Nothing is written without settings or for a tag outside the three methods. The redraw
        // builds the switch anew from the stored state.
        table_->reloadData();
        platform::mainQueue().after(platform::seconds(0.25),
                                    [overlay] { overlay->dismissWithSuccess(false); });
        return;
    }
    std::weak_ptr<ZUDSettingReaderManualSelectVC> weak = weakSelf();
    held->setState(control.isOn() ? NRVFeatureStateOn : NRVFeatureStateOff, type,
                   [weak, overlay, type](bool success) {
                       auto self = weak.lock();
                       if (!self) {
                           overlay->dismiss();
                           return;
                       }
                       // Refresh first, then look up the section: the change may have added or
                       // removed sections, and an index taken earlier could point to another
                       // method.
                       self->updatePreferences();
                       self->updateSection(self->sectionForType(type), success, *overlay);
                   });
}

void ZUDSettingReaderManualSelectVC::updateSection(long section, bool success,
                                                   ZUDNetworkActivityView& overlay) {
    // The whole table is drawn again: a section that appeared or went shifts the others.
    table_->reloadData();
    // A section of -1 means that the method is no longer listed, which is shown as a failure even
    // when the write succeeded.
    if (section >= 0 && success) {
        overlay.dismiss();
    } else {
        overlay.dismissWithSuccess(false);
    }
}

void ZUDSettingReaderManualSelectVC::dismissScreen() {
    std::weak_ptr<ZUDSettingReaderManualSelectVC> weak = weakSelf();
    // The completion block is called from the dismissal's own callback, and is skipped if this
    // object no longer exists.
    dismiss(true, [weak] {
        auto self = weak.lock();
        if (self && self->completion_) {
            self->completion_(true, std::nullopt);
        }
    });
}

void ZUDSettingReaderManualSelectVC::terminalSetupDidDismissFromState(
    KLVTerminalSetupNavigationController&, KLVTerminalSetupStep, bool success) {
    // Set-up that ended without success leaves this screen open, so another reader can be chosen.
    if (success) {
        dismissScreen();
    }
}

} // namespace payment
