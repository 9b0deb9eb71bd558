#pragma once

#include "platform/ui/Font.h"

#include <string>

namespace platform::ui {

// Text roles whose size follows the user's chosen text size.
enum class FontTextStyle { Body, Footnote };

// Posted (no sender) whenever the user's text size changes; tables re-measure on it.
inline const std::string contentSizeCategoryDidChangeNotification =
    "ContentSizeCategoryDidChangeNotification";

// The system font for `style` at the current text size.
Font preferredFont(FontTextStyle style);

// Points added to every preferred size (0 is the standard size). Setting a different value
// posts contentSizeCategoryDidChangeNotification.
double textSizeAdjustment();
void setTextSizeAdjustment(double points);

} // namespace platform::ui
