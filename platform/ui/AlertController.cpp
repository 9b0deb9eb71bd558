/*
 * Turns stored actions and field setups into an alert panel and runs the chosen action after the
 * dismissal. Both lists live in the controller, so they can be filled before the view exists:
 * loadView builds the panel from them, and later additions update the panel directly. Taps, Escape
 * and the default key all end in pressAction.
 */
#include "platform/ui/AlertController.h"

#include <algorithm>

namespace platform::ui {

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    setTitle(std::move(title));
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

AlertController::Ptr AlertController::alertControllerWithTitle(std::string title,
                                                               std::string message,
                                                               AlertControllerStyle style) {
    return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

void AlertController::addAction(const AlertAction::Ptr& action) {
    if (!action) {
        return;
    }
    actions_.push_back(action);
    // Until the view is loaded the action is just stored; loadView builds the buttons from the
    // whole list.
    if (isViewLoaded()) {
        refreshButtons();
    }
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
    fieldSetups_.push_back(configure);
    if (isViewLoaded()) {
        TextField& f = panel().addTextField();
        if (configure) {
            configure(f);
        }
    }
}

std::vector<TextField*> AlertController::textFields() {
    std::vector<TextField*> out;
    for (auto& f : panel().textFields()) {
        out.push_back(f.get());
    }
    return out;
}

AlertPanel& AlertController::panel() {
    // The cast holds because loadView installs an AlertBackdrop as the view.
    return static_cast<AlertBackdrop&>(view()).panel();
}

void AlertController::loadView() {
    auto backdrop = make<AlertBackdrop>();
    // Must come before refreshButtons, which reaches the panel through view().
    setView(backdrop);
    AlertPanel& p = backdrop->panel();
    p.setTitle(title());
    p.setMessage(message_);
    for (auto& setup : fieldSetups_) {
        TextField& f = p.addTextField();
        if (setup) {
            setup(f);
        }
    }
    refreshButtons();
}

void AlertController::refreshButtons() {
    std::vector<std::string> titles;
    std::optional<size_t> cancel;
    for (size_t i = 0; i < actions_.size(); ++i) {
        titles.push_back(actions_[i]->title());
        // Among several Cancel actions the first becomes the cancel button, the same one that
        // pressKey finds for Escape.
        if (actions_[i]->style() == AlertActionStyle::Cancel && !cancel) {
            cancel = i;
        }
    }
    // The buttons keep this callback, so a strong pointer would make the controller's own view
    // keep it alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    panel().setButtons(titles, cancel, [weak](size_t i) {
        if (auto self = std::static_pointer_cast<AlertController>(weak.lock())) {
            self->pressAction(i);
        }
    });
    for (size_t i = 0; i < actions_.size(); ++i) {
        panel().button(i)->setEnabled(actions_[i]->isEnabled());
        if (actions_[i]->style() == AlertActionStyle::Destructive) {
            panel().button(i)->setTitleColor(Color::red());
        }
    }
}

void AlertController::viewDidAppear(bool) {
    if (!panel().textFields().empty()) {
        panel().textFields().front()->becomeFirstResponder();
    }
}

bool AlertController::pressKey(Key key) {
    auto cancel = std::find_if(actions_.begin(), actions_.end(), [](const AlertAction::Ptr& a) {
        return a->style() == AlertActionStyle::Cancel;
    });
    // Escape counts as handled even if the cancel action is disabled and pressAction does nothing.
    if (key == Key::Escape && cancel != actions_.end()) {
        pressAction(size_t(cancel - actions_.begin()));
        return true;
    }
    if ((key == Key::Return || key == Key::Space) && style_ == AlertControllerStyle::Alert &&
        panel().pressDefaultButton()) {
        return true;
    }
    return ViewController::pressKey(key);
}

void AlertController::pressAction(size_t index) {
    if (acting_ || index >= actions_.size() || !actions_[index]->isEnabled()) {
        return;
    }
    // Stays set, so a second press while the alert is leaving cannot run another handler.
    acting_ = true;
    // The completion holds the action itself and so does not depend on the controller's list.
    AlertAction::Ptr action = actions_[index];
    dismiss(true, [action] { action->run(); });
}

} // namespace platform::ui
