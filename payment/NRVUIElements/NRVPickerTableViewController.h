#pragma once

#include "payment/NRVUIElements/NRVSectionedTableViewController.h"

#include <memory>

namespace payment {

// A sectioned table in which one row at a time carries the check mark: a tap moves it.
class NRVPickerTableViewController : public NRVSectionedTableViewController {
public:
    const std::shared_ptr<NRVTableViewRow>& selectedRow() const { return selectedRow_; }
    void setSelectedRow(const std::shared_ptr<NRVTableViewRow>& row);

    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          platform::ui::IndexPath path) override;

private:
    std::shared_ptr<NRVTableViewRow> selectedRow_;
};

} // namespace payment
