/*
 * Gives out the process's clipboard: the installed one if there is any, otherwise a local one
 * created on first use.
 */
#include "platform/ui/Clipboard.h"

#include "platform/ui/LocalClipboard.h"

namespace platform::ui {

namespace {

std::shared_ptr<Clipboard>& installed() {
    static std::shared_ptr<Clipboard> clipboard;
    return clipboard;
}

} // namespace

Clipboard& Clipboard::shared() {
    static LocalClipboard local;
    // Looked up on each call, so a reference kept by a caller doesn't follow a later setShared.
    return installed() ? *installed() : local;
}

void Clipboard::setShared(std::shared_ptr<Clipboard> clipboard) {
    installed() = std::move(clipboard);
}

} // namespace platform::ui
