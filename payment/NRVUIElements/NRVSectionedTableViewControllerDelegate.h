#pragma once

#include "payment/NRVUIElements/NRVTableViewRow.h"
#include "payment/NRVUIElements/NRVTableViewSection.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <vector>

namespace payment {

class NRVSectionedTableViewController;

// The source of a sectioned table's records and the listener of its selections. Every
// operation but the first is optional: the defaults stand for "not answered".
class NRVSectionedTableViewControllerDelegate {
public:
    virtual ~NRVSectionedTableViewControllerDelegate() = default;

    virtual std::vector<std::shared_ptr<NRVTableViewSection>>
    sectionsForTableViewController(NRVSectionedTableViewController& controller) = 0;

    // Whether tableViewControllerDidConfigureCell is answered; asked once, when the delegate
    // is set.
    virtual bool implementsDidConfigureCell() const { return false; }
    virtual void tableViewControllerDidConfigureCell(NRVSectionedTableViewController&,
                                                     platform::ui::TableViewCell&, NRVTableViewRow&,
                                                     platform::ui::IndexPath) {}
    virtual void tableViewControllerDidSelectRow(NRVSectionedTableViewController&, NRVTableViewRow&,
                                                 platform::ui::IndexPath) {}
    // False vetoes the push; none means "not answered", which lets it happen.
    virtual std::optional<bool> tableViewControllerShouldPresentSubviewControllerForRow(
        NRVSectionedTableViewController&, NRVTableViewRow&, platform::ui::IndexPath) {
        return std::nullopt;
    }
    virtual void tableViewControllerWillPresentSubviewController(NRVSectionedTableViewController&,
                                                                 platform::ui::ViewController&,
                                                                 NRVTableViewRow&,
                                                                 platform::ui::IndexPath) {}
};

} // namespace payment
