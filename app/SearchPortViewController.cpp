/*
 * Finds printers and stores the one the merchant picks, through a chain of alerts whose tags tell
 * the callbacks which question was answered. A search runs on searchQueue_ and returns to the main
 * queue in listFound; a tapped row then has its model confirmed, while "Manual" asks for port
 * name, settings and model. Both paths meet in finishWithModel. The answers gather in members and
 * reach AppDelegate together in storeChoice, so leaving earlier keeps the stored printer as it
 * was. Button 0 is each alert's cancel button, which shifts list positions by one.
 */
#include "app/SearchPortViewController.h"

#include "app/AppDelegate.h"
#include "app/ModelCapability.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "printer-port/SMPort.h"

#include <algorithm>
#include <mutex>

using namespace platform::ui;
using printerport::PortInfo;

namespace {

// Carried as the integer tag of an AlertView, hence a plain enum that converts by itself.
enum Tag {
    InterfaceChoice,
    PortNameEntry,
    PortSettingsEntry,
    ModelConfirm,
    ModelList,
    Polarity,
    SearchNotice
};
constexpr const char* kCellIdentifier = "UITableViewCellStyleSubtitle";

// Guards replacedSearch, which setSearch writes and a search job reads on another queue.
std::mutex searchMutex;
SearchPortViewController::Search replacedSearch;

// `found` can be absent as well as empty; the screen treats both as no printers.
struct SearchOutcome {
    std::optional<std::vector<PortInfo>> found;
    bool noNetworkInterface = false;
};

SearchOutcome search(const SearchInterface& interface) {
    // The replacement is copied under the lock and called outside it, so a slow search does not
    // hold up setSearch.
    SearchPortViewController::Search replaced;
    {
        std::lock_guard lock(searchMutex);
        replaced = replacedSearch;
    }
    auto target = interface.searchTarget();
    if (replaced) {
        return {replaced(target)};
    }
    SearchOutcome outcome{target ? printerport::SMPort::searchPrinter(target)
                                 : printerport::SMPort::searchPrinter()};
    // Reported only when the search came back with nothing, covers the network and there is no
    // broadcast address. A USB search that finds nothing therefore gets the ordinary "No printers
    // found." notice.
    outcome.noNetworkInterface = interface.searchesNetwork() &&
                                 (!outcome.found || outcome.found->empty()) &&
                                 printerport::SMPort::wifiBroadcastAddress() == 0;
    return outcome;
}

// Titles follow modelIndexOrder, the same order modelAtListPosition reads; the two must stay in
// step or a tap would pick another model.
std::vector<std::string> modelTitles() {
    std::vector<std::string> titles;
    for (ModelIndex model : ModelCapability::modelIndexOrder()) {
        titles.push_back(ModelCapability::capabilityRow(model)->title);
    }
    return titles;
}

// Position 1 is the first model, because 0 is Cancel. Callers must turn 0 away first: it would
// wrap to a huge index and make at() throw.
ModelIndex modelAtListPosition(long position) {
    return ModelCapability::modelIndexOrder().at(size_t(position - 1));
}

} // namespace

std::shared_ptr<SearchPortViewController> SearchPortViewController::make() {
    return std::shared_ptr<SearchPortViewController>(new SearchPortViewController());
}

void SearchPortViewController::setSearch(Search replacement) {
    std::lock_guard lock(searchMutex);
    replacedSearch = std::move(replacement);
}

void SearchPortViewController::loadView() {
    auto root = platform::ui::make<View>();
    root->setBackgroundColor(Color::whiteColor());
    auto self = std::static_pointer_cast<SearchPortViewController>(shared_from_this());
    auto table = platform::ui::make<TableView>();
    table->setDataSource(self);
    table->setDelegate(self);
    auto blind = platform::ui::make<View>();
    blind->setBackgroundColor(Color::black().withAlpha(0.5));
    blind->setHidden(true);
    auto spinner = platform::ui::make<ActivityIndicator>(ActivityIndicatorStyle::WhiteLarge);
    spinner->setHidden(true);
    // The order of adding is the stacking order: the dimming view covers the table, and the
    // spinner stays visible above both.
    root->addSubview(table);
    root->addSubview(blind);
    root->addSubview(spinner);
    tableView_ = table;
    setBlindView(blind);
    setActivityIndicatorView(spinner);
    setView(root);
}

void SearchPortViewController::viewDidLoad() {
    CommonViewController::viewDidLoad();
    setTitle("Printer");
    // The button's action holds the screen weakly, so the button does not keep alive the screen it
    // belongs to.
    auto weak = std::weak_ptr<ViewController>(shared_from_this());
    appendRefreshButton([weak] {
        if (auto self = std::static_pointer_cast<SearchPortViewController>(weak.lock())) {
            self->refreshPortInfo();
        }
    });
    cellArray_.clear();
    selectedIndexPath_.reset();
    didAppear_ = false;
}

void SearchPortViewController::viewWillAppear(bool animated) {
    CommonViewController::viewWillAppear(animated);
    Rect bounds = view().bounds();
    if (auto* table = tableView()) {
        table->setFrame(bounds);
    }
    blindView()->setFrame(bounds);
    // Centres the 40 by 40 spinner: bounds of 800 by 600 put its corner at 380, 280.
    activityIndicatorView()->setFrame(
        Rect{{bounds.size.width / 2 - 20, bounds.size.height / 2 - 20}, {40, 40}});
    if (auto* navigation = navigationController()) {
        // Kept because navigationController() is empty once the screen has been popped, when
        // viewWillDisappear still has to hide the bar.
        navigation_ = navigation->shared_from_this();
        navigation->setNavigationBarHidden(false, animated);
    }
}

void SearchPortViewController::viewDidAppear(bool animated) {
    CommonViewController::viewDidAppear(animated);
    // The question opens by itself on the first appearance only; coming back from a covering
    // screen does not ask again.
    if (didAppear_ == false) {
        showInterfaceChoice();
        didAppear_ = true;
    }
}

// The till page shows without the bar again once this screen has left the stack.
void SearchPortViewController::viewWillDisappear(bool animated) {
    CommonViewController::viewWillDisappear(animated);
    auto navigation = std::static_pointer_cast<NavigationController>(navigation_.lock());
    // Still having a navigation controller means the screen is merely covered, and the bar stays.
    if (navigation && !navigationController()) {
        navigation->setNavigationBarHidden(true, animated);
    }
}

void SearchPortViewController::refreshPortInfo() {
    showInterfaceChoice();
}

void SearchPortViewController::touchBack() {
    close();
}

void SearchPortViewController::showInterfaceChoice() {
    std::vector<std::string> buttons;
    for (const SearchInterface& interface : offeredSearchInterfaces()) {
        buttons.emplace_back(interface.title);
    }
    // With all five interfaces offered, Cancel is button 0, the interfaces are 1 to 5 and "Manual"
    // is 6.
    buttons.emplace_back("Manual");
    showAlert(InterfaceChoice, "Select Interface.", "", "Cancel", std::move(buttons));
}

void SearchPortViewController::showAlert(int tag, const std::string& title,
                                         const std::string& message, const std::string& cancel,
                                         std::vector<std::string> others,
                                         const std::optional<std::string>& prefill) {
    auto self = std::static_pointer_cast<SearchPortViewController>(shared_from_this());
    auto alert = AlertView::create(title, message, self, cancel, std::move(others));
    alert->setTag(tag);
    // An empty prefill still gives a text field; only an absent one gives an alert without input.
    // The style is set before the field is asked for.
    if (prefill) {
        alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
        alert->textField(0)->setText(*prefill);
    }
    // Remembered so that close() can detach this screen from an alert still up.
    currentAlert_ = alert;
    alert->show();
}

void SearchPortViewController::showModelList() {
    showAlert(ModelList, "Confirm.", "What is your printer?", "Cancel", modelTitles());
}

// The model question for a port typed by hand. It asks the same as showModelList, but its answer
// goes to applyManualModelChoice, which needs no selected row.
void SearchPortViewController::showModelChooser() {
    auto chooser = AlertController::alertControllerWithTitle("Confirm.", "What is your printer?");
    auto weak = std::weak_ptr<ViewController>(shared_from_this());
    // The chooser's actions own this handler, so a strong reference to the chooser would keep it
    // alive for good.
    std::weak_ptr<AlertController> weakChooser = chooser;
    auto handler = [weak, weakChooser](AlertAction& tapped) {
        auto self = std::static_pointer_cast<SearchPortViewController>(weak.lock());
        auto owner = weakChooser.lock();
        if (!self || !owner) {
            return;
        }
        const auto& actions = owner->actions();
        // One handler serves all the actions, so the tapped one is found by its address. The third
        // action gives index 2, which is the second model after Cancel.
        auto it = std::find_if(actions.begin(), actions.end(),
                               [&](const AlertAction::Ptr& a) { return a.get() == &tapped; });
        self->applyManualModelChoice(size_t(it - actions.begin()));
    };
    chooser->addAction(AlertAction::actionWithTitle("Cancel", AlertActionStyle::Cancel, handler));
    for (const auto& title : modelTitles()) {
        chooser->addAction(AlertAction::actionWithTitle(title, AlertActionStyle::Default, handler));
    }
    present(chooser, true);
}

long SearchPortViewController::tableViewNumberOfRowsInSection(TableView&, long) {
    return long(cellArray_.size());
}

std::optional<std::string> SearchPortViewController::tableViewTitleForFooterInSection(TableView&,
                                                                                      long) {
    if (!cellArray_.empty()) {
        return std::nullopt;
    }
    return "No printers listed. Search for printers with the refresh button at the top right.";
}

std::shared_ptr<TableViewCell>
SearchPortViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = platform::ui::make<TableViewCell>(TableViewCellStyle::Subtitle, kCellIdentifier);
    }
    // A row holds port name, model name and MAC address, in that order; listFound fills it and
    // takeSelectedRow reads it the same way.
    const Row& row = cellArray_.at(size_t(path.row));
    std::string portName = row[0].value_or("");
    std::string macAddress = row[2].value_or("");
    cell->textLabel()->setText(row[1].value_or(""));
    cell->detailTextLabel()->setText(macAddress.empty() ? portName
                                                        : portName + " (" + macAddress + ")");
    Color blue = Color::rgb(0.0, 0.5, 1.0, 1.0);
    cell->textLabel()->setTextColor(blue);
    cell->detailTextLabel()->setTextColor(blue);
    // Set to None as well as to Checkmark, since a reused cell may still carry the mark of another
    // row.
    cell->setAccessoryType(selectedIndexPath_ == path ? TableViewCellAccessoryType::Checkmark
                                                      : TableViewCellAccessoryType::None);
    return cell;
}

void SearchPortViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
    // The old mark goes before the new one is set, so tapping the selected row again leaves it
    // marked.
    if (selectedIndexPath_) {
        if (auto* previous = table.cellForRowAtIndexPath(*selectedIndexPath_)) {
            previous->setAccessoryType(TableViewCellAccessoryType::None);
        }
    }
    if (auto* cell = table.cellForRowAtIndexPath(path)) {
        cell->setAccessoryType(TableViewCellAccessoryType::Checkmark);
    }
    // Set before any question is shown, because confirmModel and chooseModel take the printer from
    // this row.
    selectedIndexPath_ = path;
    ModelIndex model =
        ModelCapability::modelIndexForModelName(cellArray_.at(size_t(path.row))[1].value_or(""));
    // A model name the table does not know leaves nothing to confirm, so the merchant picks from
    // the full list.
    if (model == ModelIndex::none) {
        showModelList();
        return;
    }
    showAlert(ModelConfirm, "Confirm.",
              "Is your printer " + ModelCapability::capabilityRow(model)->title + "?", "NO",
              {"YES"});
}

// The interface choice is acted on after its alert has gone, so the next alert or the search does
// not start underneath it. The other questions are answered in alertViewClickedButtonAtIndex.
void SearchPortViewController::alertViewDidDismissWithButtonIndex(AlertView& alert, long index) {
    if (alert.tag() == InterfaceChoice) {
        searchInterface(index);
    }
}

void SearchPortViewController::alertViewClickedButtonAtIndex(AlertView& alert, long index) {
    switch (alert.tag()) {
    case PortNameEntry:
        enterPortName(alert, index);
        break;
    case PortSettingsEntry:
        enterPortSettings(alert, index);
        break;
    case ModelConfirm:
        confirmModel(index);
        break;
    case ModelList:
        chooseModel(index);
        break;
    case Polarity:
        choosePolarity(index);
        break;
    // The interface choice also lands here and is left to the dismissal callback; a search notice
    // needs no action.
    default:
        break;
    }
}

// The buttons are the offered interfaces, then "Manual".
void SearchPortViewController::searchInterface(long button) {
    if (button == 0) {
        close();
        return;
    }
    auto offered = offeredSearchInterfaces();
    // One past the last interface is "Manual"; its prompt starts with the stored port name.
    if (button > long(offered.size())) {
        showAlert(PortNameEntry, "Please enter the port name.", "", "Cancel", {"OK"},
                  AppDelegate::shared().portName().value_or(""));
        return;
    }
    startSearch(offered[size_t(button - 1)]);
}

void SearchPortViewController::startSearch(const SearchInterface& interface) {
    setBlind(true);
    cellArray_.clear();
    // The selection is an index into cellArray_, so it must go when the rows do.
    selectedIndexPath_.reset();
    // The table must not ask for rows of the last search while this one runs.
    if (auto* table = tableView()) {
        table->reloadData();
    }
    // A screen closed during the search is not kept alive by it, and the result is then dropped.
    auto weak = std::weak_ptr<ViewController>(shared_from_this());
    searchQueue_->async([weak, interface] {
        SearchOutcome outcome = search(interface);
        platform::mainQueue().async([weak, outcome = std::move(outcome)] {
            if (auto self = std::static_pointer_cast<SearchPortViewController>(weak.lock())) {
                self->listFound(outcome.found, outcome.noNetworkInterface);
            }
        });
    });
}

void SearchPortViewController::listFound(const std::optional<std::vector<PortInfo>>& found,
                                         bool noNetworkInterface) {
    const AppDelegate& stored = AppDelegate::shared();
    for (size_t i = 0; found && i < found->size(); ++i) {
        const PortInfo& info = (*found)[i];
        cellArray_.push_back({info.portName(), info.modelName(), info.macAddress()});
        // Marks the stored printer if port, model and MAC address all match. The index fits the
        // table because startSearch emptied the rows; an entry without a port name is not marked.
        if (!info.portName().empty() && info.portName() == stored.portName() &&
            info.modelName() == stored.modelName() && info.macAddress() == stored.macAddress()) {
            selectedIndexPath_ = IndexPath::forRow(long(i), 0);
        }
    }
    if (auto* table = tableView()) {
        table->reloadData();
    }
    setBlind(false);
    if (!cellArray_.empty()) {
        return;
    }
    if (noNetworkInterface) {
        showAlert(SearchNotice, "No network interface.",
                  "This computer has no network connection to search for printers on. Connect "
                  "it to the printers' network, then search again with the refresh button.",
                  "OK", {});
        return;
    }
    showAlert(SearchNotice, "No printers found.",
              "No printer answered. Check that the printer is switched on and connected, then "
              "search again with the refresh button.",
              "OK", {});
}

// Needs a selected row and a model with a capability row. The names come from the printer found,
// the port settings and emulation from the model table.
void SearchPortViewController::takeSelectedRow(ModelIndex model) {
    const Row& row = cellArray_.at(size_t(selectedIndexPath_->row));
    portName_ = row[0];
    modelName_ = row[1];
    macAddress_ = row[2];
    const ModelCapabilityRow* capability = ModelCapability::capabilityRow(model);
    portSettings_ = capability->portSettings;
    emulation_ = capability->emulation;
}

// Only models whose table row asks for it get the polarity question, and storing then waits for
// choosePolarity; the others are stored with `true`.
void SearchPortViewController::finishWithModel(ModelIndex model) {
    if (ModelCapability::capabilityRow(model)->asksCashDrawerPolarity) {
        showAlert(Polarity, "Select CashDrawer Open Status.", "", "Cancel",
                  {"High when Open", "Low when Open"});
        return;
    }
    storeChoice(true);
    close();
}

void SearchPortViewController::confirmModel(long button) {
    // "NO" leads to the full model list, so a wrongly recognised printer can still be set up.
    if (button != 1 || !selectedIndexPath_) {
        showModelList();
        return;
    }
    ModelIndex model = ModelCapability::modelIndexForModelName(
        cellArray_.at(size_t(selectedIndexPath_->row))[1].value_or(""));
    takeSelectedRow(model);
    finishWithModel(model);
}

void SearchPortViewController::chooseModel(long button) {
    // Cancel keeps the screen open with its row marked and stores nothing.
    if (button == 0 || !selectedIndexPath_) {
        return;
    }
    ModelIndex model = modelAtListPosition(button);
    takeSelectedRow(model);
    finishWithModel(model);
}

void SearchPortViewController::choosePolarity(long button) {
    if (button == 0) {
        return;
    }
    // Button 1, "High when Open", stores true; button 2, "Low when Open", stores false.
    storeChoice(button == 1);
    close();
}

void SearchPortViewController::enterPortName(AlertView& alert, long button) {
    if (button == 0) {
        close();
        return;
    }
    portName_ = alert.textField(0)->text();
    // An empty name is asked for again with a hint, whereas empty port settings are accepted in
    // the next step.
    if (portName_->empty()) {
        showAlert(PortNameEntry, "Please enter the port name.", "Fill in the port name.", "Cancel",
                  {"OK"}, AppDelegate::shared().portName().value_or(""));
        return;
    }
    showAlert(PortSettingsEntry, "Please enter the port settings.", "", "Cancel", {"OK"},
              AppDelegate::shared().portSettings().value_or(""));
}

void SearchPortViewController::enterPortSettings(AlertView& alert, long button) {
    if (button == 0) {
        close();
        return;
    }
    portSettings_ = alert.textField(0)->text();
    showModelChooser();
}

// Uses the model's title as the model name, as no printer reported one, and keeps the typed port
// settings instead of the table's.
void SearchPortViewController::applyManualModelChoice(size_t index) {
    if (index == 0) {
        return;
    }
    ModelIndex model = modelAtListPosition(long(index));
    const ModelCapabilityRow* capability = ModelCapability::capabilityRow(model);
    modelName_ = capability->title;
    // A port typed in by hand has no MAC address of its own.
    macAddress_ = "";
    emulation_ = capability->emulation;
    currentAlert_.reset();
    finishWithModel(model);
}

// Writes the whole choice at once. PrinterRequests takes a non-empty model name as a sign that a
// printer is set up, so the port and emulation must be stored along with it.
void SearchPortViewController::storeChoice(bool cashDrawerOpenActiveHigh) {
    AppDelegate::setPortName(portName_);
    AppDelegate::setPortSettings(portSettings_);
    AppDelegate::setModelName(modelName_);
    AppDelegate::setMacAddress(macAddress_);
    AppDelegate::setEmulation(emulation_.value_or(0));
    AppDelegate::setCashDrawerOpenActiveHigh(cashDrawerOpenActiveHigh);
}

// Every way out takes the screen off the navigation stack, so no set-up screen is ever left
// behind the till page.
void SearchPortViewController::close() {
    // Without a delegate, an alert still closing can no longer call back into a screen that is
    // leaving.
    if (currentAlert_) {
        currentAlert_->setDelegate({});
        currentAlert_.reset();
    }
    auto* navigation = navigationController();
    // Pops only while this screen is on top, so a repeated call does not take away the page
    // beneath.
    if (navigation && navigation->topViewController().get() == this) {
        navigation->popViewController(true);
    }
}
