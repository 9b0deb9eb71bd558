#pragma once

#include "platform/ui/Clipboard.h"

#include <gtk/gtk.h>

namespace platform {

// The desktop clipboard of the window's display, for text.
class GdkTextClipboard final : public ui::Clipboard {
public:
    explicit GdkTextClipboard(GdkClipboard* clipboard);
    ~GdkTextClipboard() override;
    GdkTextClipboard(const GdkTextClipboard&) = delete;
    GdkTextClipboard& operator=(const GdkTextClipboard&) = delete;

    void setText(const std::string& text) override;
    void readText(TextHandler handler) override;

private:
    GdkClipboard* clipboard_;
};

} // namespace platform
