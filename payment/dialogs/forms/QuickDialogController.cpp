/*
 * Shows a tree of sections and elements as a table and routes taps on its rows to handlers set by
 * name. The nested source answers the table's questions from the root's visible sections, looked
 * up anew on each call, and passes taps to the element, which may come back through performAction.
 * A root can name the controller that displays it: the name is looked up in a registry shared by
 * the whole process, with this class as the fallback. The table exists only from loadView on and
 * is refilled at each appearance.
 */
#include "payment/dialogs/forms/QuickDialogController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NavigationController.h"

namespace payment {

namespace ui = platform::ui;

// The table's data source and delegate: the visible sections and elements of the root.
class QuickDialogController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit Source(QuickDialogController& owner) : owner_(owner) {}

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
        // The path may no longer match the visible elements, and the table still needs a cell, so
        // an empty one is returned rather than null.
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
        // An element without a height of its own gives -1, as does a path that matches no element.
        return element && element->height() ? *element->height() : -1;
    }

private:
    QSection::Ptr sectionAt(long index) const {
        auto sections = owner_.root_->visibleSections();
        // Checked while still signed: a negative index cast to size_t would become a huge
        // position.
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

    // A plain reference, because the controller holds this object through source_ and a shared
    // pointer back would keep both alive.
    QuickDialogController& owner_;
};

namespace {

std::map<std::string, QuickDialogController::Factory>& controllerClasses() {
    // Built on first use, so a class can be registered during static initialisation whatever the
    // order of the source files.
    static std::map<std::string, QuickDialogController::Factory> classes;
    return classes;
}

} // namespace

QuickDialogController::QuickDialogController(QRootElement::Ptr root)
    : root_(root ? std::move(root) : std::make_shared<QRootElement>()),
      source_(std::make_shared<Source>(*this)) {
    // Reads root_ and not the parameter, which has been moved from by now. A null root was
    // replaced by an empty one, so root_ can be followed without a check.
    setTitle(root_->title().value_or(""));
}

QuickDialogController::~QuickDialogController() = default;

void QuickDialogController::setAction(const std::string& name, Handler handler) {
    handlers_[name] = std::move(handler);
}

void QuickDialogController::performAction(const std::string& name, QElement& element) {
    auto found = handlers_.find(name);
    // An empty handler stored by setAction counts as none, since calling an empty std::function
    // throws.
    if (found == handlers_.end() || !found->second) {
        platform::log("Form controller has no handler for the action " + name);
        return;
    }
    found->second(element);
}

void QuickDialogController::showErrorMessage(const std::string& message) {
    platform::log("Form validation message: " + message);
}

void QuickDialogController::displayViewControllerForRoot(const QRootElement::Ptr& root) {
    auto controller = controllerForRoot(root);
    auto* navigation = navigationController();
    // On a tablet, or with no navigation stack to push on, the form gets a navigation controller
    // of its own and opens as a sheet.
    if (ui::mainScreen().idiom == ui::Idiom::Pad || !navigation) {
        auto sheet = std::make_shared<ui::NavigationController>(controller);
        sheet->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
        present(sheet, true);
        return;
    }
    navigation->pushViewController(controller, true);
}

void QuickDialogController::registerControllerClass(const std::string& name, Factory factory) {
    controllerClasses()[name] = std::move(factory);
}

std::shared_ptr<QuickDialogController>
QuickDialogController::controllerForRoot(const QRootElement::Ptr& root) {
    if (root && root->controllerName()) {
        auto found = controllerClasses().find(*root->controllerName());
        // An unknown name or an empty factory falls through to the plain controller, so a root can
        // be displayed even when its class was not registered.
        if (found != controllerClasses().end() && found->second)
            return found->second(root);
    }
    return std::make_shared<QuickDialogController>(root);
}

void QuickDialogController::loadView() {
    table_ = ui::make<ui::TableView>(root_->grouped() ? ui::TableViewStyle::Grouped
                                                      : ui::TableViewStyle::Plain);
    table_->setDataSource(source_);
    table_->setDelegate(source_);
    setView(table_);
}

void QuickDialogController::viewWillAppear(bool) {
    reloadData();
}

void QuickDialogController::reloadData() {
    // Before loadView there is no table, and nothing is lost by returning: the source reads the
    // root when the table asks.
    if (table_)
        table_->reloadData();
}

} // namespace payment
