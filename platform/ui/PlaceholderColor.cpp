/*
 * Gets the placeholder grey by passing one fixed grey and the backdrop to readableOn.
 */
#include "platform/ui/PlaceholderColor.h"

#include "platform/ui/ColorContrast.h"

namespace platform::ui {

Color placeholderColorOn(const Color& backdrop) {
    return readableOn(Color::white(0.44), backdrop);
}

} // namespace platform::ui
