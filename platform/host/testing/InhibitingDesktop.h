#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

class DBusMockProcess;

namespace platform::hosttest {

// A desktop on a session bus of its own whose one service is a mock that keeps the screen on
// when asked (the GNOME session manager or the desktop portal), and a GTK application registered
// on that bus. The process's session bus is chosen once, so a program has one such desktop.
class InhibitingDesktop {
public:
    enum class Service { SessionManager, Portal };
    InhibitingDesktop(Service service, const char* applicationId);
    ~InhibitingDesktop();
    InhibitingDesktop(const InhibitingDesktop&) = delete;
    InhibitingDesktop& operator=(const InhibitingDesktop&) = delete;

    // Empty when the bus, the mock and the application are up; otherwise what went wrong.
    const std::string& failure() const { return failure_; }
    GtkApplication* application() const { return application_; }
    // Whether the desktop holds an idle inhibition now. Asked over the application's own
    // connection, so that the question reaches the desktop after every call the application
    // sent before it.
    bool holdsIdle() const;

private:
    Service service_;
    std::unique_ptr<DBusMockProcess> mock_;
    GtkApplication* application_ = nullptr;
    std::string failure_;
};

} // namespace platform::hosttest
