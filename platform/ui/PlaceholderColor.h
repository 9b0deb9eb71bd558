#pragma once

#include "platform/ui/Color.h"

namespace platform::ui {

// The grey of an empty field's placeholder on the opaque colour behind it: light, yet at 4.5:1.
Color placeholderColorOn(const Color& backdrop);

} // namespace platform::ui
