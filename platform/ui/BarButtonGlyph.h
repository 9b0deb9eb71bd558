#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"

namespace platform::ui {

// The drawn icons of system bar items without a word (refresh, add, ...), as template images;
// null for the worded ones.
Image::Ptr barButtonGlyph(SystemItem item);

} // namespace platform::ui
