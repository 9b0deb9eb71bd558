#pragma once

#include "platform/ui/Color.h"

namespace platform::ui {

class View;

// What a view's content is drawn on, as one opaque colour: the background colours of the view
// and of the views that hold it, and the tint a navigation bar among them fills itself with,
// composited over white.
Color viewBackdrop(const View& view);

} // namespace platform::ui
