/*
 * Describes an alert as a list of shared actions plus optional text fields. An action's position
 * in the controller is also its button's index in the panel, and pressAction takes that number.
 * The controller keeps the actions and the field setups, while the panel owns the buttons and
 * fields made from them.
 */
#pragma once

#include "platform/ui/AlertBackdrop.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

enum class AlertActionStyle { Default, Cancel, Destructive };

class AlertAction {
public:
    using Ptr = std::shared_ptr<AlertAction>;
    using Handler = std::function<void(AlertAction&)>;

    AlertAction(std::string title, AlertActionStyle style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
    static Ptr actionWithTitle(std::string title, AlertActionStyle style, Handler handler = {}) {
        return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    }

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    // Does not look at enabled_, which pressAction checks before it dismisses. Without a handler
    // the action simply closes the alert.
    void run() {
        if (handler_) {
            handler_(*this);
        }
    }

private:
    std::string title_;
    AlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
};

enum class AlertControllerStyle { ActionSheet, Alert };

// The action-based alert, presented like any controller. A tapped action dismisses the alert
// and then runs its handler.
class AlertController : public ViewController {
public:
    using Ptr = std::shared_ptr<AlertController>;

    AlertController(std::string title, std::string message, AlertControllerStyle style);
    static Ptr alertControllerWithTitle(std::string title, std::string message,
                                        AlertControllerStyle style = AlertControllerStyle::Alert);

    const std::string& message() const { return message_; }
    AlertControllerStyle preferredStyle() const { return style_; }

    void addAction(const AlertAction::Ptr& action);
    const std::vector<AlertAction::Ptr>& actions() const { return actions_; }
    void addTextField(const std::function<void(TextField&)>& configure = {});
    // The panel owns these fields, so the pointers must not outlive it.
    std::vector<TextField*> textFields();

    // Does what a tap on the action's button does.
    void pressAction(size_t index);
    AlertPanel& panel();

    void loadView() override;
    void viewDidAppear(bool animated) override;
    // Escape runs the cancel action, if there is one.
    bool pressKey(Key key) override;

private:
    // Replaces all of the panel's buttons, so a Button pointer taken earlier is out of date
    // afterwards.
    void refreshButtons();

    std::string message_;
    AlertControllerStyle style_;
    std::vector<AlertAction::Ptr> actions_;
    // An empty function is stored too, since one entry stands for one field to create in loadView.
    std::vector<std::function<void(TextField&)>> fieldSetups_;
    bool acting_ = false;
};

} // namespace platform::ui
