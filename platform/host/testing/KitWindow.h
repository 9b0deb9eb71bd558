#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Bytes.h"
#include "platform/host/HostWindow.h"
#include "platform/host/MainLoopDriver.h"
#include "platform/host/testing/RealInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>

namespace platform::hosttest {

// A real GTK window on the (virtual) X server that shows the drawn UI layer alone, no web
// engine: tests put screens and views in it and drive them as a person does, through the X
// server's input and the window's own GTK handlers. The main queue runs on the GTK loop; with
// virtual time its timers (animations, delays, time-outs) run only when the test advances the
// clock, so timings are checked exactly while clicks and keys are real.
// One at a time: it owns the main queue while it lives.
class KitWindow {
public:
    enum class Time { Virtual, Real };

    explicit KitWindow(ui::Size size = {1024, 768}, Time time = Time::Virtual);
    ~KitWindow();
    KitWindow(const KitWindow&) = delete;
    KitWindow& operator=(const KitWindow&) = delete;

    ui::Window& window() { return *ui_; }
    HostWindow& host() { return *host_; }
    RealInput& input() { return *input_; }

    // Makes `vc` the window's root controller and waits until the window shows it.
    void setRootViewController(const std::shared_ptr<ui::ViewController>& vc);
    // A plain root controller (white view filling the window) with `view` added at its frame.
    std::shared_ptr<ui::ViewController> showView(const ui::View::Ptr& view);

    // Turns the GTK loop (and so the main queue) until `done` holds; real time, virtual
    // time does not move.
    bool runUntil(const std::function<bool()>& done,
                  Duration realTimeout = std::chrono::seconds(20));
    // Moves virtual time on by `step` at a time until `done` holds, but only while no HTTPS
    // exchange is in flight, and otherwise turns the loop: on a loaded machine a slow answer of a
    // test's server would meet a time-out it never meets in use if time moved meanwhile.
    bool advanceUntil(const std::function<bool()>& done, Duration step,
                      Duration realTimeout = std::chrono::seconds(20));
    // Lets what the X server has sent arrive and what it posted run (a few frames of real time).
    void settle();
    // Runs what is ready now, without waiting.
    void pump();
    // Virtual time: moves the clock by `d` in frames of 1/60 s, running due timers and the
    // GTK loop at each. Real time: turns the loop for `d`.
    void advance(Duration d);
    TimePoint now() const { return clock_->now(); }
    std::shared_ptr<VirtualClock> virtualClock() const { return virtual_; }

    // The middle of `view` in window points, after laying the tree out.
    ui::Point centreOf(ui::View& view);
    // Whether a click at the middle of `view` lands on it (or inside it).
    bool reachable(ui::View& view);
    // Clicks the middle of `view` through the X server, then settles; false when the click
    // would land elsewhere or xdotool failed.
    bool click(ui::View& view);
    bool clickAt(ui::Point p);
    bool doubleClickAt(ui::Point p);
    // Holds the button down on the middle of `view` (settled), until release().
    bool press(ui::View& view);
    bool release();
    // Moves the pointer to `p` and settles: with a button held, one step of a drag whose pace
    // the test sets by advancing the clock between steps.
    bool moveTo(ui::Point p);
    // Many steps of a drag at once, each its own motion event; the clock does not move.
    bool moveThrough(const std::vector<ui::Point>& points);
    bool drag(ui::Point from, ui::Point to);
    bool wheel(ui::Point p, int notches);
    bool type(const std::string& text);
    bool key(const std::string& keys);

    // Offscreen pictures of the drawn tree (not of the X server), at the window's scale.
    Bytes snapshotPNG();
    Bytes snapshotPNG(ui::View& view);

private:
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<VirtualClock> virtual_;
    std::unique_ptr<MainLoopDriver> driver_;
    std::shared_ptr<ui::Window> ui_;
    std::unique_ptr<HostWindow> host_;
    std::unique_ptr<RealInput> input_;
};

} // namespace platform::hosttest
