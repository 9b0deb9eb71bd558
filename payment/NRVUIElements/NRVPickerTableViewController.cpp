/*
 * Keeps the check mark in the row records, not in the cells: a new selection rewrites
 * accessoryType on the old and the new row, then reloads both places so that configureCell shows
 * it.
 */
#include "payment/NRVUIElements/NRVPickerTableViewController.h"

namespace payment {

using namespace platform::ui;

void NRVPickerTableViewController::setSelectedRow(const std::shared_ptr<NRVTableViewRow>& row) {
    if (row == selectedRow_) {
        // Choosing the checked row again only takes away its highlight.
        if (auto path = indexPathForRow(row.get())) {
            tableView().deselectRowAtIndexPath(*path, true);
        }
        return;
    }
    auto oldPath = indexPathForRow(selectedRow_.get());
    auto newPath = indexPathForRow(row.get());
    if (selectedRow_) {
        selectedRow_->accessoryType = TableViewCellAccessoryType::None;
    }
    if (row) {
        row->accessoryType = TableViewCellAccessoryType::Checkmark;
    }
    selectedRow_ = row;
    std::vector<IndexPath> reload;
    for (const auto& p : {newPath, oldPath}) {
        if (p) {
            reload.push_back(*p);
        }
    }
    if (!reload.empty()) {
        tableView().reloadRowsAtIndexPaths(reload);
    }
}

void NRVPickerTableViewController::tableViewDidSelectRowAtIndexPath(TableView& table,
                                                                    IndexPath path) {
    // Runs before the base class, so that the row's selection block and the delegate already find
    // the new row in selectedRow().
    setSelectedRow(rowAtIndexPath(path));
    NRVSectionedTableViewController::tableViewDidSelectRowAtIndexPath(table, path);
}

} // namespace payment
