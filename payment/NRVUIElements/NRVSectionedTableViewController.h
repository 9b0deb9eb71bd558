/*
 * Declares a controller that is both the table's data source and its delegate, so that one list of
 * records answers for counts, cells and styling. The records come from a delegate that is held
 * weakly and must be kept alive elsewhere. Set it before the view loads, because viewDidLoad asks
 * it for the sections; after that, a changed set of sections appears through
 * reloadDataAndTableView(true). Subclasses can override configureCell or the selection callback
 * and call the base version for the common work.
 */
#pragma once

#include "payment/NRVUIElements/NRVSectionedTableViewControllerDelegate.h"
#include "payment/NRVUIElements/NRVTableViewSection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace payment {

// A table screen served from section and row records that a delegate hands over: it styles
// headers and footers from the records, runs each row's selection block, tells the delegate
// and can push the screen a row names.
class NRVSectionedTableViewController : public platform::ui::ViewController,
                                        public platform::ui::TableViewDataSource,
                                        public platform::ui::TableViewDelegate {
public:
    NRVSectionedTableViewController() = default;
    ~NRVSectionedTableViewController() override;

    // Loads the view if needed, so the first call can lead to viewDidLoad and a fetch of the
    // sections.
    platform::ui::TableView& tableView();

    const std::vector<std::shared_ptr<NRVTableViewSection>>& sections() const { return sections_; }
    void setDelegate(std::weak_ptr<NRVSectionedTableViewControllerDelegate> delegate);
    double headerAndFooterTextPadding() const { return headerAndFooterTextPadding_; }
    // A new value counts from the next footer made or measured, not for those already on screen.
    void setHeaderAndFooterTextPadding(double p) { headerAndFooterTextPadding_ = p; }
    bool delegateImplementsDidConfigureCell() const { return delegateImplementsDidConfigureCell_; }
    bool supportsCustomHeaderFonts() const { return supportsCustomHeaderFonts_; }

    void loadView() override;
    void viewDidLoad() override;
    // Fonts are set while headers and footers are handed out or displayed, so this simply reloads
    // the table.
    void applyFonts();
    // Fetches the sections in either case; the flag decides only about the table.
    void reloadDataAndTableView(bool reloadTable);

    std::shared_ptr<NRVTableViewSection> sectionAtIndex(size_t index) const;
    // The section's place, none for null or a section not shown.
    std::optional<size_t> sectionIndexForSection(const NRVTableViewSection* section) const;
    std::shared_ptr<NRVTableViewRow> rowAtIndexPath(platform::ui::IndexPath path) const;
    // The first place the row is shown at, none for null or a row not shown.
    std::optional<platform::ui::IndexPath> indexPathForRow(const NRVTableViewRow* row) const;

    // An override that sets further properties must set them for each row, since cells are
    // recycled.
    virtual void configureCell(platform::ui::TableViewCell& cell, NRVTableViewRow& row,
                               platform::ui::IndexPath path);
    double footerTextPadding() const;
    bool sectionNeedsCustomFooter(const NRVTableViewSection& section) const;
    static platform::ui::Font defaultSystemFooterFont();

    // The table's data source and delegate.
    long numberOfSectionsInTableView(platform::ui::TableView&) override;
    long tableViewNumberOfRowsInSection(platform::ui::TableView&, long section) override;
    std::shared_ptr<platform::ui::TableViewCell>
    tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                   platform::ui::IndexPath path) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView&,
                                                                long section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(platform::ui::TableView&,
                                                                long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          platform::ui::IndexPath path) override;
    platform::ui::View::Ptr tableViewViewForFooterInSection(platform::ui::TableView& table,
                                                            long section) override;
    void tableViewWillDisplayFooterView(platform::ui::TableView&, platform::ui::View& view,
                                        long section) override;
    void tableViewWillDisplayHeaderView(platform::ui::TableView&, platform::ui::View& view,
                                        long section) override;
    double tableViewHeightForFooterInSection(platform::ui::TableView& table, long section) override;

private:
    // Takes the table's signed section number; a negative one gives null.
    std::shared_ptr<NRVTableViewSection> sectionAt(long section) const;

    // The records are shared, so an edit made by another holder is seen here without a fetch, but
    // cells already built keep the old values until they are reloaded.
    std::vector<std::shared_ptr<NRVTableViewSection>> sections_;
    std::weak_ptr<NRVSectionedTableViewControllerDelegate> delegate_;
    double headerAndFooterTextPadding_ = 0;
    // Stored by setDelegate; if the delegate's answer changes later, this does not.
    bool delegateImplementsDidConfigureCell_ = false;
    // Turns true in viewDidLoad. Until then header fonts are left alone, while header colours are
    // still applied.
    bool supportsCustomHeaderFonts_ = false;
    // Null until loadView has run, so reach it through tableView().
    std::shared_ptr<platform::ui::TableView> table_;
    std::optional<platform::NotificationCenter::ObserverId> textSizeObserver_;
};

} // namespace payment
