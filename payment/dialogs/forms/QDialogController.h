#pragma once

#include "payment/dialogs/forms/QEntryElement.h"
#include "payment/dialogs/forms/QRootElement.h"
#include "platform/ui/KeyboardNavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace payment {

// Shows a form in a table and runs its elements' controller actions, which are looked up by name
// in a table of handlers that the owner of the controller fills.
class QDialogController : public platform::ui::ViewController {
public:
    using Handler = std::function<void(QElement&)>;
    using Factory = std::function<std::shared_ptr<QDialogController>(QRootElement::Ptr)>;

    explicit QDialogController(QRootElement::Ptr root);
    ~QDialogController() override;

    const QRootElement::Ptr& root() const { return root_; }
    platform::ui::TableView* dialogTableView() const { return table_.get(); }

    void setAction(const std::string& name, Handler handler);
    // Runs the handler named `name`; an unknown name writes one log line.
    void performAction(const std::string& name, QElement& element);

    // A validation message; this controller only logs it, screens show it.
    virtual void showErrorMessage(const std::string& message);

    // Shows a sub-form: pushed on the phone, in a sheet with its own navigation bar on a tablet.
    void displayViewControllerForRoot(const QRootElement::Ptr& root);
    // Called with the sub-form's controller just before it is shown.
    virtual void willDisplayViewController(QDialogController&) {}
    // Controllers for roots that name a class; unnamed or unknown names get this class.
    static void registerControllerClass(const std::string& name, Factory factory);
    static std::shared_ptr<QDialogController> controllerForRoot(const QRootElement::Ptr& root);

    // The previous/next/done bar shows while an entry of the form is being typed in.
    void entryDidBeginEditing(QEntryElement& element);
    platform::ui::KeyboardNavigationBar* keyboardBar() const { return keyboardBar_.get(); }
    // Moves typing to the entry `step` places away (-1 previous, +1 next); false when none.
    bool moveToEntry(QEntryElement& from, int step);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void reloadData();

private:
    class Source;
    QRootElement::Ptr root_;
    std::shared_ptr<platform::ui::TableView> table_;
    std::shared_ptr<Source> source_;
    std::map<std::string, Handler> handlers_;
    std::shared_ptr<platform::ui::KeyboardNavigationBar> keyboardBar_;
    std::weak_ptr<QEntryElement> editing_;
    std::optional<platform::ui::IndexPath> indexPathOf(const QElement& element) const;
    std::vector<std::shared_ptr<QEntryElement>> visibleEntries() const;
};

} // namespace payment
