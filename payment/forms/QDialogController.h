#pragma once

#include "payment/forms/QEntryElement.h"
#include "payment/forms/QRootElement.h"
#include "platform/ui/KeyboardNavigationBar.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace payment {

// Shows a form in a table and runs its elements' controller actions, which are looked up by name
// in a table of handlers that the owner of the controller fills.
class QDialogController : public platform::ui::ViewController,
                          public platform::ui::PopoverControllerDelegate {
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

    // Shows a sub-form: pushed on the phone; on a tablet in a popover with its own navigation
    // bar pointing at the row `anchor` of this form, or in a sheet when there is no row.
    void displayViewControllerForRoot(const QRootElement::Ptr& root,
                                      std::optional<platform::ui::IndexPath> anchor = {});
    // The sub-form open in a popover, if any, and the form whose popover shows this one.
    const std::shared_ptr<platform::ui::PopoverController>& popover() const { return popover_; }
    std::shared_ptr<QDialogController> popoverHost() const { return popoverHost_.lock(); }
    // Closes the popover of a sub-form (a choice was made in it) as a touch outside would.
    void dismissPopover(bool animated);
    // The popover was closed: the form shows what was chosen in it and forgets it.
    void popoverControllerDidDismissPopover(platform::ui::PopoverController& popover) override;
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
    std::shared_ptr<platform::ui::PopoverController> popover_;
    std::weak_ptr<QDialogController> popoverHost_;
    bool presentInPopover(const std::shared_ptr<QDialogController>& controller,
                          platform::ui::IndexPath anchor);
    std::optional<platform::ui::IndexPath> indexPathOf(const QElement& element) const;
    std::vector<std::shared_ptr<QEntryElement>> visibleEntries() const;
};

} // namespace payment
