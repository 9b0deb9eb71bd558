/*
 * Declares the controller that is at once the screen, its table's data source and delegate, and
 * the listener for the end of terminal set-up. Its fields are a snapshot of the merchant's
 * settings, taken by updatePreferences, and have to be refreshed after every write before the
 * table is redrawn. Create it with create, and set the completion block before the screen is
 * closed.
 */
#pragma once

#include "payment/model/KLVCheckoutPreference.h"
#include "payment/reader-setup/container/KLVTerminalSetupStep.h"
#include "payment/webservice/NRVFeature.h"

#include "platform/foundation/Error.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace payment {

class NRVCashierUserDefaults;
class ZUDNetworkActivityView;

// The merchant's checkout preferences: a section per payment method the account offers, with
// a switch where the merchant may turn it on or off, and the card readers to choose from. Every
// change is written to the back end; the merchant's settings stay the source of truth.
class ZUDSettingReaderManualSelectVC : public platform::ui::ViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate,
                                       public KLVTerminalSetupDelegate {
public:
    using Completion = std::function<void(bool success, std::optional<platform::Error> error)>;
    // Height of a reader row; switch rows are derived from it.
    static constexpr double kRowHeight = 80;

    static std::shared_ptr<ZUDSettingReaderManualSelectVC> create();
    static std::string title();

    // The block runs after the screen is dismissed, by the Done button or after a successful
    // set-up, and gets true with no error.
    void setCompletionBlock(Completion completion) { completion_ = std::move(completion); }
    // Valid only once loadView has run, since that is what creates the table.
    platform::ui::TableView& tableView() const { return *table_; }
    const std::vector<NRVFeatureType>& sections() const { return sections_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void updatePreferences();
    NRVFeatureType typeForSection(long section) const;
    // -1 when the type is not shown.
    long sectionForType(NRVFeatureType type) const;
    bool shouldShowSwitchForType(NRVFeatureType type) const;
    bool isSwitchCellAtIndexPath(platform::ui::IndexPath path) const;
    // Null for a switch row, and for a row beyond the list of readers.
    std::shared_ptr<KLVCheckoutPreference>
    preferenceAtIndexPath(platform::ui::IndexPath path) const;
    // True when a write was started, not when it succeeded; the result arrives later.
    bool setSelectedItem(const std::shared_ptr<KLVCheckoutPreference>& preference);
    // Has side effects when it refuses: it shows an alert and moves the switch back on shortly
    // after.
    bool isValidSwitchState(platform::ui::Switch* control);
    void stateSwitchChanged(platform::ui::Switch& control);
    void showSetupFlowIfNeeded();
    void dismissScreen();

    long numberOfSectionsInTableView(platform::ui::TableView&) override;
    long tableViewNumberOfRowsInSection(platform::ui::TableView& table, long section) override;
    std::shared_ptr<platform::ui::TableViewCell>
    tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                   platform::ui::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                            platform::ui::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          platform::ui::IndexPath path) override;

    void terminalSetupDidDismissFromState(KLVTerminalSetupNavigationController& setup,
                                          KLVTerminalSetupStep step, bool success) override;

private:
    ZUDSettingReaderManualSelectVC() = default;
    // Must not be called from the constructor, where no shared_ptr owns the object yet.
    std::weak_ptr<ZUDSettingReaderManualSelectVC> weakSelf() {
        return std::static_pointer_cast<ZUDSettingReaderManualSelectVC>(shared_from_this());
    }
    static std::shared_ptr<NRVCashierUserDefaults> defaults();
    static NRVFeatureState stateOf(NRVFeatureType type);
    void setupHeaderIfNeeded();
    void setupSwitchCell(platform::ui::TableViewCell& cell, NRVFeatureType type);
    void setupPreferenceCell(platform::ui::TableViewCell& cell, platform::ui::IndexPath path,
                             const std::shared_ptr<KLVCheckoutPreference>& preference);
    void updateSection(long section, bool success, ZUDNetworkActivityView& overlay);

    Completion completion_;
    std::shared_ptr<platform::ui::TableView> table_;
    // Table section numbers are indexes into this list, in the order cash, mobile, readers,
    // without those not shown.
    std::vector<NRVFeatureType> sections_;
    // Empty optional unless reader payment is enforced or on.
    std::optional<std::vector<std::shared_ptr<KLVCheckoutPreference>>> readerPreferences_;
    // The choice as of the last refresh, which decides the checkmark and whether set-up is
    // offered; null if there are no settings.
    std::shared_ptr<KLVCheckoutPreference> cachedSelectedPreference_;
};

} // namespace payment
