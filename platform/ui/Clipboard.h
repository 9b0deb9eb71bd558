#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

// The desktop's clipboard for text, as text fields copy to it and paste from it. The host
// window installs the desktop's own; until one does, a clipboard of this process stands in
// (headless tests read and fill that one).
class Clipboard {
public:
    using TextHandler = std::function<void(std::optional<std::string>)>;

    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) = 0;
    // Hands the text over once it is there: the desktop's may need a turn of the main loop, and
    // holds no text at all when another program put a picture there.
    virtual void readText(TextHandler handler) = 0;

    static Clipboard& shared();
    // Null puts the process's own back.
    static void setShared(std::shared_ptr<Clipboard> clipboard);
};

} // namespace platform::ui
