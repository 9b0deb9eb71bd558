/*
 * Runs a window on a headless loop. Construction shows the window and routes RunLoop through
 * loop_; destruction drops leftover animations and the runner.
 */
#include "platform/ui/HeadlessHost.h"

#include "platform/ui/Animator.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/RunLoop.h"

#include <fstream>

namespace platform::ui {

HeadlessHost::HeadlessHost(DeviceProfile profile, HeadlessLoop::Time time)
    : loop_(time), window_(make<Window>(std::move(profile))) {
    window_->makeKeyAndVisible();
    RunLoop::setRunner([this](Duration d) { loop_.advance(d); });
}

HeadlessHost::~HeadlessHost() {
    // Nothing of one test's screens may play on into the next.
    Animator::shared().abandonAll();
    // The runner captures `this`, so it must not outlive the host.
    RunLoop::setRunner({});
}

void HeadlessHost::setRootViewController(const ViewController::Ptr& vc) {
    window_->setRootViewController(vc);
    loop_.runPending();
}

Bytes HeadlessHost::snapshotPNG(View& view) {
    // Layout runs over the whole window first, so the view is drawn with its current frame even
    // when the loop has not run since a change.
    window_->layoutTree();
    return Renderer::snapshot(view, window_->profile().scale)->pngData();
}

Result<void> HeadlessHost::writeSnapshot(const std::string& path) {
    Bytes png = snapshotPNG();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
        return Error("platform.ui.snapshot", 1, "cannot write " + path);
    }
    return {};
}

} // namespace platform::ui
