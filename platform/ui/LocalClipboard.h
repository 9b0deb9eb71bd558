#pragma once

#include "platform/ui/Clipboard.h"

namespace platform::ui {

// A clipboard kept in this process: what stands in where no desktop is.
class LocalClipboard final : public Clipboard {
public:
    void setText(const std::string& text) override { text_ = text; }
    void readText(TextHandler handler) override { handler(text_); }
    const std::optional<std::string>& text() const { return text_; }

private:
    std::optional<std::string> text_;
};

} // namespace platform::ui
