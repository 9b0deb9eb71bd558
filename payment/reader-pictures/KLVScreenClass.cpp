/*
 * Sorts the main screen into a layout class, testing the idiom first so that a tablet's height
 * plays no part.
 */
#include "payment/reader-pictures/KLVScreenClass.h"

#include "platform/ui/MainScreen.h"

namespace payment {

KLVScreenClass currentScreenClass() {
    auto screen = platform::ui::mainScreen();
    if (screen.idiom == platform::ui::Idiom::Pad) {
        return KLVScreenClass::Pad;
    }
    return screen.screenSize.height >= 568 ? KLVScreenClass::TallPhone : KLVScreenClass::ShortPhone;
}

} // namespace payment
