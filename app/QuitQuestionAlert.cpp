/*
 * Builds the two-button question and sends Return and Space to its first button, leaving other
 * keys to AlertController.
 */
#include "app/QuitQuestionAlert.h"

using platform::ui::AlertAction;
using platform::ui::AlertActionStyle;

namespace {

// Must match the order of the addAction calls in the constructor: with the two swapped, Return
// would quit the till.
constexpr size_t kKeepOpenIndex = 0;

} // namespace

QuitQuestionAlert::QuitQuestionAlert(std::function<void()> keepOpen, std::function<void()> quit)
    : AlertController("A card payment is under way.",
                      "Quitting now leaves its outcome unknown until the till starts again.",
                      platform::ui::AlertControllerStyle::Alert) {
    addAction(AlertAction::actionWithTitle("Keep the till open", AlertActionStyle::Cancel,
                                           [keepOpen](AlertAction&) { keepOpen(); }));
    addAction(AlertAction::actionWithTitle("Quit anyway", AlertActionStyle::Destructive,
                                           [quit](AlertAction&) { quit(); }));
}

bool QuitQuestionAlert::pressKey(platform::ui::Key key) {
    if (key == platform::ui::Key::Return || key == platform::ui::Key::Space) {
        pressAction(kKeepOpenIndex);
        return true;
    }
    return AlertController::pressKey(key);
}
