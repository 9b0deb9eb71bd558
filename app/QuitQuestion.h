#pragma once

#include "platform/ui/Window.h"

#include <functional>
#include <memory>

class QuitQuestionAlert;

// Stands between the till's window and its closing (the close button, Ctrl+Q): while a card
// payment's outcome is awaited the cashier is asked first, since quitting then leaves the
// payment to the next start. Main thread only.
class QuitQuestion {
public:
    // `closeNow` closes the window without asking again.
    QuitQuestion(platform::ui::Window& window, std::function<void()> closeNow);

    // Whether the window may close now; otherwise the question is shown (once).
    bool mayClose();

private:
    void answered(bool quit);

    platform::ui::Window& window_;
    std::function<void()> closeNow_;
    std::shared_ptr<QuitQuestionAlert> alert_;
};
