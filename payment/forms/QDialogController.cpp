/*
 * Runs a form's root element as a table screen. Source answers the table from the sections and
 * elements visible at that moment and passes taps to the element, together with this controller.
 * Named actions go to the handlers stored by setAction, and a further form opens by push, popover
 * or form sheet. While an entry is edited, editing_ and one keyboard bar let the user step between
 * entries. The table exists only after loadView, so several methods test table_ first.
 */
#include "payment/forms/QDialogController.h"

#include "payment/forms/QEntryTableViewCell.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace payment {

namespace ui = platform::ui;

// The table's data source and delegate: the visible sections and elements of the root.
class QDialogController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit Source(QDialogController& owner) : owner_(owner) {}

    long numberOfSectionsInTableView(ui::TableView&) override {
        return static_cast<long>(owner_.root_->visibleSections().size());
    }
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override {
        auto s = sectionAt(section);
        return s ? static_cast<long>(s->visibleElements().size()) : 0;
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      ui::IndexPath path) override {
        auto element = elementAt(path);
        // The table still gets a cell when the path no longer matches a visible element.
        if (!element)
            return ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "QEmpty");
        return element->getCellForTableView(table, &owner_);
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView&,
                                                                long section) override {
        auto s = sectionAt(section);
        return s ? s->title() : std::nullopt;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override {
        if (auto element = elementAt(path))
            element->selected(table, &owner_, path);
    }
    double tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override {
        auto element = elementAt(path);
        return element && element->height() ? *element->height() : -1;
    }

private:
    // The index counts visible sections only and is checked on each call, in case the list has
    // shrunk since the table last counted it.
    QSection::Ptr sectionAt(long index) const {
        auto sections = owner_.root_->visibleSections();
        if (index < 0 || index >= static_cast<long>(sections.size()))
            return nullptr;
        return sections[static_cast<size_t>(index)];
    }
    QElement::Ptr elementAt(ui::IndexPath path) const {
        auto section = sectionAt(path.section);
        if (!section)
            return nullptr;
        auto elements = section->visibleElements();
        if (path.row < 0 || path.row >= static_cast<long>(elements.size()))
            return nullptr;
        return elements[static_cast<size_t>(path.row)];
    }

    // The controller creates this object and passes itself in, so the reference must not be used
    // once the controller is gone.
    QDialogController& owner_;
};

namespace {

std::map<std::string, QDialogController::Factory>& controllerClasses() {
    // Built on first use, so a registration made during static initialisation in another source
    // file also finds a ready map.
    static std::map<std::string, QDialogController::Factory> classes;
    return classes;
}

} // namespace

QDialogController::QDialogController(QRootElement::Ptr root)
    : root_(root ? std::move(root) : std::make_shared<QRootElement>()),
      source_(std::make_shared<Source>(*this)) {
    setTitle(root_->title().value_or(""));
}

QDialogController::~QDialogController() = default;

void QDialogController::setAction(const std::string& name, Handler handler) {
    handlers_[name] = std::move(handler);
}

void QDialogController::performAction(const std::string& name, QElement& element) {
    auto found = handlers_.find(name);
    // An empty handler counts as missing, because calling an empty std::function throws.
    if (found == handlers_.end() || !found->second) {
        platform::log("Form controller has no handler for the action " +
                      platform::quotedForConsole(name));
        return;
    }
    found->second(element);
}

void QDialogController::showErrorMessage(const std::string& message) {
    platform::log("Form validation message: " + platform::quotedForConsole(message));
}

// Opens the next form by the first way that fits: a push inside a popover, a popover at the anchor
// row on a tablet, a form sheet on a tablet or without a navigation controller, and otherwise a
// push.
void QDialogController::displayViewControllerForRoot(const QRootElement::Ptr& root,
                                                     std::optional<ui::IndexPath> anchor) {
    auto controller = controllerForRoot(root);
    willDisplayViewController(*controller);
    auto* navigation = navigationController();
    // The host is handed on, so a form opened from the new one also counts as inside the popover.
    if (popoverHost() && navigation) {
        // Already inside a popover: its own navigation bar goes deeper.
        controller->popoverHost_ = popoverHost_;
        navigation->pushViewController(controller, true);
        return;
    }
    ui::Window* w = window();
    // Until the view is in a window, the main screen's idiom decides.
    bool tablet = (w ? w->profile().idiom : ui::mainScreen().idiom) == ui::Idiom::Pad;
    if (tablet && anchor && presentInPopover(controller, *anchor))
        return;
    if (tablet || !navigation) {
        auto sheet = std::make_shared<ui::NavigationController>(controller);
        sheet->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
        present(sheet, true);
        return;
    }
    navigation->pushViewController(controller, true);
}

// Returns false before changing anything if there is no table, a popover is already up or the
// anchor row has an empty rectangle; the caller then falls back to the form sheet.
bool QDialogController::presentInPopover(const std::shared_ptr<QDialogController>& controller,
                                         ui::IndexPath anchor) {
    if (!table_ || popover_)
        return false;
    ui::Rect row = table_->rectForRowAtIndexPath(anchor);
    if (row.width() <= 0 || row.height() <= 0)
        return false;
    auto self = std::static_pointer_cast<QDialogController>(shared_from_this());
    controller->popoverHost_ = self;
    // The form gets a navigation controller of its own, which is where deeper forms are pushed.
    popover_ = std::make_shared<ui::PopoverController>(
        std::make_shared<ui::NavigationController>(controller));
    popover_->setDelegate(std::weak_ptr<ui::PopoverControllerDelegate>(self));
    popover_->presentFromRect(row, *table_, ui::PopoverArrowAny, true);
    return true;
}

void QDialogController::dismissPopover(bool animated) {
    if (!popover_)
        return;
    popover_->dismissPopover(animated);
    // Called directly so that this path also clears popover_ and reloads the rows.
    popoverControllerDidDismissPopover(*popover_);
}

void QDialogController::popoverControllerDidDismissPopover(ui::PopoverController&) {
    // presentInPopover refuses while popover_ is set, so this reset is what lets the next one
    // open. The argument may refer to the object released here and must not be used afterwards.
    popover_.reset();
    reloadData();
}

void QDialogController::registerControllerClass(const std::string& name, Factory factory) {
    // Registering a name again replaces its factory.
    controllerClasses()[name] = std::move(factory);
}

std::shared_ptr<QDialogController>
QDialogController::controllerForRoot(const QRootElement::Ptr& root) {
    if (root && root->controllerName()) {
        auto found = controllerClasses().find(*root->controllerName());
        // An empty factory is passed over in favour of the plain controller. A real one must
        // return a controller, since displayViewControllerForRoot dereferences the result.
        if (found != controllerClasses().end() && found->second)
            return found->second(root);
    }
    return std::make_shared<QDialogController>(root);
}

std::vector<std::shared_ptr<QEntryElement>> QDialogController::visibleEntries() const {
    std::vector<std::shared_ptr<QEntryElement>> entries;
    // The class name is compared exactly, so a subclass that reports another name, such as
    // QDateTimeInlineElement, is left out of the list.
    for (const auto& section : root_->visibleSections())
        for (const auto& element : section->visibleElements())
            if (auto entry = std::dynamic_pointer_cast<QEntryElement>(element);
                entry && entry->className() == "QEntryElement")
                entries.push_back(entry);
    return entries;
}

// Finds the element by address and counts only what is visible, so the path matches the numbering
// Source gives the table.
std::optional<ui::IndexPath> QDialogController::indexPathOf(const QElement& element) const {
    auto sections = root_->visibleSections();
    for (size_t s = 0; s < sections.size(); ++s) {
        auto elements = sections[s]->visibleElements();
        for (size_t r = 0; r < elements.size(); ++r)
            if (elements[r].get() == &element)
                return ui::IndexPath::forRow(static_cast<long>(r), static_cast<long>(s));
    }
    return std::nullopt;
}

void QDialogController::entryDidBeginEditing(QEntryElement& element) {
    if (!table_)
        return;
    // Updated at each start of editing, while the bar and its handlers are made once and look up
    // the current entry here when a button is pressed.
    editing_ = std::static_pointer_cast<QEntryElement>(element.shared_from_this());
    if (!keyboardBar_) {
        keyboardBar_ = ui::make<ui::KeyboardNavigationBar>();
        // The bar may outlive the controller inside its table: it holds the controller weakly.
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        // Gives null once the controller is gone, so each handler has to test the result.
        auto self = [weak] {
            return std::dynamic_pointer_cast<QDialogController>(weak.lock());
        };
        auto move = [self](int step) {
            auto controller = self();
            auto current = controller ? controller->editing_.lock() : nullptr;
            if (current)
                controller->moveToEntry(*current, step);
        };
        keyboardBar_->setOnPrevious([move] { move(-1); });
        keyboardBar_->setOnNext([move] { move(1); });
        keyboardBar_->setOnDone([self] {
            auto controller = self();
            if (!controller)
                return;
            // Done ends editing for whatever has the focus in the window, and takes the bar away
            // even when nothing has it.
            auto* window = controller->table_->window();
            if (auto* responder = window ? window->firstResponder() : nullptr)
                responder->resignFirstResponder();
            controller->keyboardBar_->removeFromSuperview();
        });
    }
    auto entries = visibleEntries();
    // With a single visible entry being edited, that entry is both first and last, so both buttons
    // are off.
    keyboardBar_->previousButton().setEnabled(!entries.empty() &&
                                              entries.front().get() != &element);
    keyboardBar_->nextButton().setEnabled(!entries.empty() && entries.back().get() != &element);
    // The bar lies along the bottom of the bounds, origin included: with an origin y of 200 and a
    // height of 600 its lower edge is at 800.
    ui::Rect box = table_->bounds();
    double height = ui::KeyboardNavigationBar::kHeight;
    keyboardBar_->setFrame(
        {{box.origin.x, box.origin.y + box.size.height - height}, {box.size.width, height}});
    // Done removes the bar, so a later edit has to add it again.
    if (keyboardBar_->superview() != table_.get())
        table_->addSubview(keyboardBar_);
}

// Moves the focus step places along the visible entries without wrapping. Of three entries, step 1
// from index 1 reaches index 2, while from index 2 the target 3 is out of range and the result is
// false.
bool QDialogController::moveToEntry(QEntryElement& from, int step) {
    auto entries = visibleEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].get() != &from)
            continue;
        long target = static_cast<long>(i) + step;
        if (target < 0 || target >= static_cast<long>(entries.size()))
            return false;
        auto path = indexPathOf(*entries[static_cast<size_t>(target)]);
        if (!path)
            return false;
        // Scrolling and layout come before the lookup so that the table can create the target
        // row's cell; without a cell there is no text field to focus.
        table_->scrollToRowAtIndexPath(*path);
        table_->layoutIfNeeded();
        auto* cell = dynamic_cast<QEntryTableViewCell*>(table_->cellForRowAtIndexPath(*path));
        return cell && cell->textField().becomeFirstResponder();
    }
    return false;
}

void QDialogController::loadView() {
    // The style is chosen once, here; a later change of the root's grouped flag does not reach
    // this table.
    table_ = ui::make<ui::TableView>(root_->grouped() ? ui::TableViewStyle::Grouped
                                                      : ui::TableViewStyle::Plain);
    table_->setDataSource(source_);
    table_->setDelegate(source_);
    setView(table_);
}

void QDialogController::viewWillAppear(bool) {
    // Values may have changed while another screen was in front, so the rows are built again at
    // each appearance.
    reloadData();
}

void QDialogController::reloadData() {
    // Before loadView there is no table and the call does nothing.
    if (table_)
        table_->reloadData();
}

} // namespace payment
