#pragma once

#include "platform/ui/AlertView.h"

#include <memory>
#include <string>

namespace platform::ui {
class Window;
}

// The one alert that tells the cashier about refused page requests. A page gone wrong can send
// the same bad request many times: while the alert is up, later refusals join it as a count
// ("and 23 more refused") instead of stacking alerts to click away. Main queue only.
class RefusalAlert {
public:
    static constexpr const char* kTitle = "Request refused";

    // Shows `message`, or counts it on the refusal alert still up.
    static void show(const std::string& message);

private:
    static RefusalAlert& shared();

    std::weak_ptr<platform::ui::AlertView> alert_;
    // The window it was shown on: a later window never takes a count meant for an earlier one.
    platform::ui::Window* window_ = nullptr;
    std::string firstMessage_;
    int more_ = 0;
};
