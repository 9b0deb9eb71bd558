#include "platform/ui/PreferredFont.h"

#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace platform::ui {

namespace {

double adjustment = 0;

double baseSize(FontTextStyle style) {
    switch (style) {
    case FontTextStyle::Footnote:
        return 13;
    case FontTextStyle::Body:
        break;
    }
    return 17;
}

} // namespace

Font preferredFont(FontTextStyle style) {
    // Never smaller than a legible minimum, however far the user turns the size down.
    return Font::system(std::max(9.0, baseSize(style) + adjustment));
}

double textSizeAdjustment() {
    return adjustment;
}

void setTextSizeAdjustment(double points) {
    if (points == adjustment) {
        return;
    }
    adjustment = points;
    NotificationCenter::defaultCenter().post(contentSizeCategoryDidChangeNotification);
}

} // namespace platform::ui
