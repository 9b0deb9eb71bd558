#pragma once

#include "app/CommonViewController.h"
#include "app/ModelIndex.h"
#include "app/SearchInterfaces.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "printer-port/PortInfo.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The printer set-up screen: asks which interface to search, lists the printers found, confirms
// or asks the model and the drawer polarity, or takes a port typed in by hand, and stores the
// choice as the app's printer settings. Each dialog is a tagged alert; the tag says which step
// an answer belongs to.
class SearchPortViewController : public CommonViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::AlertViewDelegate {
public:
    // One row per printer found: port name, model name, MAC address.
    using Row = std::array<std::optional<std::string>, 3>;
    // The port layer's search: one interface ("TCP:", "BT:", "BLE:", "USB:") or, with none,
    // all of them. Blocks until the search ends; it runs on the screen's search queue.
    using Search = std::function<std::optional<std::vector<printerport::PortInfo>>(
        const std::optional<std::string>& target)>;

    static std::shared_ptr<SearchPortViewController> make();
    // Tests replace the search; an empty function restores the port layer's.
    static void setSearch(Search search);

    platform::ui::TableView* tableView() const { return tableView_.lock().get(); }
    const std::vector<Row>& cellArray() const { return cellArray_; }
    const std::optional<platform::ui::IndexPath>& selectedIndexPath() const {
        return selectedIndexPath_;
    }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // The till page shows without the bar again once this screen has left the stack.
    void viewWillDisappear(bool animated) override;
    void refreshPortInfo();
    void touchBack();

    long numberOfSectionsInTableView(platform::ui::TableView&) override { return 1; }
    long tableViewNumberOfRowsInSection(platform::ui::TableView&, long) override;
    std::shared_ptr<platform::ui::TableViewCell>
    tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                   platform::ui::IndexPath path) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView&,
                                                                long) override {
        return "List";
    }
    // An empty list says how to fill it.
    std::optional<std::string> tableViewTitleForFooterInSection(platform::ui::TableView&,
                                                                long) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          platform::ui::IndexPath path) override;

    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, long index) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;

private:
    SearchPortViewController() = default;

    void showInterfaceChoice();
    void showAlert(int tag, const std::string& title, const std::string& message,
                   const std::string& cancel, std::vector<std::string> others,
                   const std::optional<std::string>& prefill = std::nullopt);
    void showModelList();
    void showModelChooser();
    void searchInterface(long button);
    // Runs the search off the main queue while the blind and the spinner show; the printers
    // come back to `listFound` on the main queue.
    void startSearch(const SearchInterface& interface);
    void listFound(const std::optional<std::vector<printerport::PortInfo>>& found,
                   bool noNetworkInterface);
    void confirmModel(long button);
    void chooseModel(long button);
    void choosePolarity(long button);
    void enterPortName(platform::ui::AlertView& alert, long button);
    void enterPortSettings(platform::ui::AlertView& alert, long button);
    void applyManualModelChoice(size_t index);
    void takeSelectedRow(ModelIndex model);
    // Asks the polarity when the model wants it; stores with the drawer high otherwise.
    void finishWithModel(ModelIndex model);
    void storeChoice(bool cashDrawerOpenActiveHigh);
    void close();

    std::weak_ptr<platform::ui::TableView> tableView_;
    std::vector<Row> cellArray_;
    std::optional<platform::ui::IndexPath> selectedIndexPath_;
    std::optional<bool> didAppear_;
    std::optional<std::string> portName_;
    std::optional<std::string> portSettings_;
    std::optional<std::string> modelName_;
    std::optional<std::string> macAddress_;
    std::optional<long> emulation_;
    std::shared_ptr<platform::ui::AlertView> currentAlert_;
    // Made with the screen, so that its thread is in the network the screen was opened in.
    std::unique_ptr<platform::SerialQueue> searchQueue_ =
        std::make_unique<platform::SerialQueue>("printer search");
    // Kept to hide the bar again once this screen has been taken off the stack.
    std::weak_ptr<platform::ui::ViewController> navigation_;
};
