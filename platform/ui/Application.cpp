/*
 * Keeps one process-wide count of requests to ignore interaction; nested requests add up, and
 * interaction resumes when the last one ends.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/Log.h"

namespace platform::ui {

namespace {

int& ignoring() {
    static int count = 0;
    return count;
}

} // namespace

void Application::beginIgnoringInteraction() {
    ++ignoring();
}

void Application::endIgnoringInteraction() {
    // An unmatched end leaves the count at zero, so the next begin still takes effect.
    if (ignoring() == 0) {
        log("Application: interaction was not being ignored");
        return;
    }
    --ignoring();
}

bool Application::isIgnoringInteraction() {
    return ignoring() > 0;
}

} // namespace platform::ui
