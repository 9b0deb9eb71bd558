/*
 * Switches a screen between usable and covered while work blocks the main thread. The views are
 * held weakly, so each is checked before use.
 */
#include "app/CommonViewController.h"

#include "platform/ui/RunLoop.h"

using namespace platform::ui;

void CommonViewController::setBlind(bool on) {
    auto& item = navigationItem();
    auto* indicator = activityIndicatorView();
    if (on) {
        item.setHidesBackButton(true);
    } else if (indicator) {
        indicator->stopAnimating();
    }
    if (auto* blind = blindView()) {
        blind->setHidden(!on);
    }
    if (indicator) {
        indicator->setHidden(!on);
    }
    if (item.rightBarButtonItem()) {
        item.rightBarButtonItem()->setEnabled(!on);
    }
    if (!on) {
        item.setHidesBackButton(false);
        return;
    }
    if (indicator) {
        indicator->startAnimating();
    }
    // Without this turn of the loop, the caller's blocking work would start before the blind is
    // drawn.
    RunLoop::runFor(std::chrono::milliseconds(100));
}

bool CommonViewController::blind() {
    // The hidden back button is the only record of the blind state.
    return navigationItem().hidesBackButton();
}

void CommonViewController::appendRefreshButton(std::function<void()> action) {
    navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(
        SystemItem::Refresh, [action = std::move(action)](BarButtonItem&) { action(); }));
}
