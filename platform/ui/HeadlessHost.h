#pragma once

#include "platform/dispatch/HeadlessLoop.h"
#include "platform/foundation/Result.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {

// A window without a screen, on a headless main loop with virtual time: what tests drive.
// One at a time: it owns the main queue while it lives.
class HeadlessHost {
public:
    explicit HeadlessHost(DeviceProfile profile = DeviceProfile::phone568(),
                          HeadlessLoop::Time time = HeadlessLoop::Time::Virtual);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    Window& window() { return *window_; }
    HeadlessLoop& loop() { return loop_; }

    // Makes `vc` the window's root and runs what that posts.
    void setRootViewController(const ViewController::Ptr& vc);

    void runPending() { loop_.runPending(); }
    void advance(Duration d) { loop_.advance(d); }
    bool runUntil(const std::function<bool()>& done,
                  Duration realTimeout = std::chrono::seconds(10)) {
        return loop_.runUntil(done, realTimeout);
    }

    Bytes snapshotPNG() { return window_->snapshotPNG(); }
    // One view alone, at the profile's scale.
    Bytes snapshotPNG(View& view);
    // Writes the window's picture to `path` (a PNG).
    Result<void> writeSnapshot(const std::string& path);

private:
    HeadlessLoop loop_;
    std::shared_ptr<Window> window_;
};

} // namespace platform::ui
