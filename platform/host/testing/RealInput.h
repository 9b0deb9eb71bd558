#pragma once

#include "platform/host/testing/WeakPointer.h"
#include "platform/ui/Geometry.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::hosttest {

// A person at the keyboard and mouse of a real window on the X server: every event goes in
// through the server's test extension (the xdotool program), so GTK receives it exactly as it
// receives a user's. Positions are in window points.
class RealInput {
public:
    explicit RealInput(GtkWindow* window);
    ~RealInput();
    RealInput(const RealInput&) = delete;
    RealInput& operator=(const RealInput&) = delete;

    // Gives the window the keyboard, as a click on its title would.
    bool focus();
    bool click(platform::ui::Point p);
    // Two clicks in quick succession, as a double-click.
    bool doubleClick(platform::ui::Point p);
    // The button held down at `p`, and let go (wherever the pointer is): a press the test can
    // look at while it lasts.
    bool press(platform::ui::Point p);
    bool release();
    // Moves the pointer to `p` (a held button stays down): one motion event of a drag.
    bool moveTo(platform::ui::Point p);
    // Moves through `points`, each its own motion event: after each step `waitUntil` turns the
    // window's loop until the window has seen the pointer there, so that however slow the
    // machine, GTK never has two steps queued to merge into one.
    bool moveThrough(const std::vector<platform::ui::Point>& points,
                     const std::function<bool(const std::function<bool()>&)>& waitUntil);
    // Presses at `from`, moves in steps to `to`, releases there.
    bool drag(platform::ui::Point from, platform::ui::Point to);
    // Wheel notches over `p`: positive scrolls down.
    bool wheel(platform::ui::Point p, int notches);
    // Types `text` key by key.
    bool type(const std::string& text);
    // One key or chord in xdotool's names ("Return", "Escape", "ctrl+q", "End").
    bool key(const std::string& keys);
    bool resize(int width, int height);

    // The colour (0xRRGGBB) the X server shows at `p` of the window.
    uint32_t pixel(platform::ui::Point p);
    // Writes what the X server shows of the whole window as a PNG.
    bool writePng(const std::string& path);

    // The window's motion events report here.
    void sawPointerAt(int x, int y) { pointer_ = {x, y}; }

private:
    bool run(const std::string& arguments);
    std::string windowId();

    // A window may go before the person does: a dialog closes under the test's own input.
    WeakPointer<GtkWindow> window_;
    GtkEventController* motion_;
    // Where the window last saw the pointer, in whole window points.
    std::optional<std::pair<int, int>> pointer_;
};

} // namespace platform::hosttest
