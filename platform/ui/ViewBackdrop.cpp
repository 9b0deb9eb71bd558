#include "platform/ui/ViewBackdrop.h"

#include "platform/ui/ColorContrast.h"
#include "platform/ui/View.h"

#include <vector>

namespace platform::ui {

Color viewBackdrop(const View& view) {
    std::vector<const View*> chain;
    for (const View* v = &view; v; v = v->superview()) {
        chain.push_back(v);
    }
    Color under = Color::whiteColor();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        under = composite((*it)->backgroundColor(), under);
    }
    return under;
}

} // namespace platform::ui
