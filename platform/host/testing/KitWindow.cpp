#include "platform/host/testing/KitWindow.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/host/testing/GtkLoop.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/test/TestFonts.h"

namespace platform::hosttest {

namespace {

constexpr Duration frame = std::chrono::microseconds(16667);
constexpr auto longestPump = std::chrono::milliseconds(100);

void initialiseGtkOnce() {
    static bool done = [] {
        ui::test::pinTestFonts();
        gtk_init();
        // A GTK critical in a window test is a misuse of ours, such as a widget used after it
        // went away: it stops the program with GTK's message instead of passing unseen.
        g_log_set_always_fatal(
            static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
        return true;
    }();
    (void)done;
}

} // namespace

KitWindow::KitWindow(ui::Size size, Time time) {
    initialiseGtkOnce();
    if (time == Time::Virtual) {
        virtual_ = std::make_shared<VirtualClock>();
        clock_ = virtual_;
    } else {
        clock_ = std::make_shared<MonotonicClock>();
    }
    mainQueue().core().clear();
    driver_ = std::make_unique<MainLoopDriver>(clock_);
    ui_ = ui::make<ui::Window>(ui::DeviceProfile::window(size));
    host_ = std::make_unique<HostWindow>(nullptr, "Kit", ui_);
    ui_->makeKeyAndVisible();
    host_->present();
    input_ = std::make_unique<RealInput>(host_->gtkWindow());
    ui::RunLoop::setRunner([this](Duration d) { advance(d); });
    runUntil([this] { return gtk_widget_get_mapped(GTK_WIDGET(host_->gtkWindow())); });
    input_->focus();
    settle();
}

KitWindow::~KitWindow() {
    // Nothing of one test's screens may play on into the next, where what they refer to is gone.
    ui::Animator::shared().abandonAll();
    ui::RunLoop::setRunner({});
    input_.reset();
    host_.reset();
    ui_.reset();
    driver_.reset();
    mainQueue().core().clear();
    mainQueue().setClock(std::make_shared<MonotonicClock>());
}

void KitWindow::setRootViewController(const std::shared_ptr<ui::ViewController>& vc) {
    ui_->setRootViewController(vc);
    settle();
}

std::shared_ptr<ui::ViewController> KitWindow::showView(const ui::View::Ptr& view) {
    auto vc = std::make_shared<ui::ViewController>();
    vc->view().setBackgroundColor(ui::Color::whiteColor());
    vc->view().addSubview(view);
    setRootViewController(vc);
    return vc;
}

bool KitWindow::runUntil(const std::function<bool()>& done, Duration realTimeout) {
    return hosttest::runUntil(
        [&] {
            mainQueue().drain();
            return done();
        },
        realTimeout);
}

bool KitWindow::advanceUntil(const std::function<bool()>& done, Duration step,
                             Duration realTimeout) {
    return runUntil(
        [&] {
            if (HttpsClient::transfersInFlight() == 0) {
                advance(step);
            }
            return done();
        },
        realTimeout);
}

// Runs what the loop has ready. Something that stays ready for ever (a page that is drawn more
// slowly than its frames come, on a loaded machine or under a sanitizer) would keep this from
// returning, so it stops after a few frames' worth of turns; input and timers go before drawing
// in the loop, so what is waiting for them has run by then.
void KitWindow::pump() {
    auto end = std::chrono::steady_clock::now() + longestPump;
    while (g_main_context_iteration(nullptr, FALSE) && std::chrono::steady_clock::now() < end) {
    }
    mainQueue().drain();
    ui_->layoutTree();
}

void KitWindow::settle() {
    // GTK hands queued input over on its frame clock, so the loop turns for a few frames of
    // real time after the server has sent everything.
    gdk_display_sync(gtk_widget_get_display(GTK_WIDGET(host_->gtkWindow())));
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    hosttest::runUntil([&] { return std::chrono::steady_clock::now() >= end; });
    pump();
}

void KitWindow::advance(Duration d) {
    if (!virtual_) {
        TimePoint end = clock_->now() + d;
        runUntil([&] { return clock_->now() >= end; }, d + std::chrono::seconds(1));
        return;
    }
    TimePoint end = virtual_->now() + d;
    pump();
    while (virtual_->now() < end) {
        TimePoint step = std::min(end, virtual_->now() + frame);
        for (auto next = mainQueue().nextDeadline(); next && *next <= step;
             next = mainQueue().nextDeadline()) {
            virtual_->set(std::max(*next, virtual_->now()));
            mainQueue().drain();
        }
        virtual_->set(step);
        driver_->runDue();
        pump();
    }
}

ui::Point KitWindow::centreOf(ui::View& view) {
    ui_->layoutTree();
    return view.convert(view.bounds().center(), nullptr);
}

bool KitWindow::reachable(ui::View& view) {
    ui::View* hit = ui_->hitTest(centreOf(view));
    return hit && hit->isDescendantOf(&view);
}

bool KitWindow::click(ui::View& view) {
    return reachable(view) && clickAt(centreOf(view));
}

bool KitWindow::clickAt(ui::Point p) {
    settle();
    bool sent = input_->click(p);
    settle();
    return sent;
}

bool KitWindow::doubleClickAt(ui::Point p) {
    settle();
    bool sent = input_->doubleClick(p);
    settle();
    return sent;
}

bool KitWindow::press(ui::View& view) {
    if (!reachable(view)) {
        return false;
    }
    settle();
    bool sent = input_->press(centreOf(view));
    settle();
    return sent;
}

bool KitWindow::release() {
    bool sent = input_->release();
    settle();
    return sent;
}

bool KitWindow::moveTo(ui::Point p) {
    settle();
    bool sent = input_->moveTo(p);
    settle();
    return sent;
}

bool KitWindow::moveThrough(const std::vector<ui::Point>& points) {
    settle();
    bool sent = input_->moveThrough(
        points, [this](const std::function<bool()>& done) { return runUntil(done); });
    settle();
    return sent;
}

bool KitWindow::drag(ui::Point from, ui::Point to) {
    settle();
    bool sent = input_->drag(from, to);
    settle();
    return sent;
}

bool KitWindow::wheel(ui::Point p, int notches) {
    settle();
    bool sent = input_->wheel(p, notches);
    settle();
    return sent;
}

bool KitWindow::type(const std::string& text) {
    settle();
    bool sent = input_->type(text);
    settle();
    return sent;
}

bool KitWindow::key(const std::string& keys) {
    settle();
    bool sent = input_->key(keys);
    settle();
    return sent;
}

Bytes KitWindow::snapshotPNG() {
    ui_->layoutTree();
    return ui_->snapshotPNG();
}

Bytes KitWindow::snapshotPNG(ui::View& view) {
    ui_->layoutTree();
    return ui::Renderer::snapshot(view, ui_->profile().scale)->pngData();
}

} // namespace platform::hosttest
