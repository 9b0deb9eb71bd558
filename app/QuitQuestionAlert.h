#pragma once

#include "platform/ui/AlertController.h"

#include <functional>

// "A card payment is under way.": keeping the till open is the default, so Return and Space
// keep it open as Escape does; only a deliberate choice of "Quit anyway" quits.
class QuitQuestionAlert : public platform::ui::AlertController {
public:
    QuitQuestionAlert(std::function<void()> keepOpen, std::function<void()> quit);

    bool pressKey(platform::ui::Key key) override;
};
