#include "platform/host/GtkIdleInhibitor.h"

#include "platform/ui/IdleTimer.h"

namespace platform {

GtkIdleInhibitor::GtkIdleInhibitor(GtkApplication* application, GtkWindow* window,
                                   std::string reason)
    : application_(application), window_(window), reason_(std::move(reason)) {}

GtkIdleInhibitor::~GtkIdleInhibitor() {
    if (installed_) {
        ui::IdleTimer::setBackend({});
    }
    setInhibited(false);
}

void GtkIdleInhibitor::install() {
    installed_ = true;
    ui::IdleTimer::setBackend([this](bool disabled) { setInhibited(disabled); });
    setInhibited(ui::IdleTimer::isIdleTimerDisabled());
}

void GtkIdleInhibitor::setInhibited(bool inhibited) {
    if (!application_) {
        return;
    }
    if (inhibited && cookie_ == 0) {
        cookie_ = gtk_application_inhibit(application_, window_, GTK_APPLICATION_INHIBIT_IDLE,
                                          reason_.c_str());
    } else if (!inhibited && cookie_ != 0) {
        gtk_application_uninhibit(application_, cookie_);
        cookie_ = 0;
    }
}

} // namespace platform
