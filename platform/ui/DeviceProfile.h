#pragma once

#include "platform/ui/Geometry.h"

#include <string>

namespace platform::ui {

enum class Idiom { Phone, Pad };

// The screen the app runs on: its size in points, pixels per point and the system's chrome.
struct DeviceProfile {
    Idiom idiom = Idiom::Phone;
    Size screenSize{320, 568};
    double scale = 2;
    std::string model = "phone";
    double statusBarHeight = 20;
    double keyboardHeight = 216;
    // The system keyboard that comes up for text fields without an input view: its height with
    // the screen turned on its side, and whether the device has one at all (a desktop has keys).
    double landscapeKeyboardHeight = 162;
    bool softKeyboard = true;

    static DeviceProfile phone480() { return {Idiom::Phone, {320, 480}, 2, "phone", 20, 216}; }
    static DeviceProfile phone568() { return {Idiom::Phone, {320, 568}, 2, "phone", 20, 216}; }
    static DeviceProfile tablet() { return {Idiom::Pad, {768, 1024}, 2, "tablet", 20, 264, 352}; }
    // A desktop window of any size: no status bar; the idiom follows its width.
    static DeviceProfile window(Size size, double scale = 1) {
        Idiom idiom = size.width >= 768 ? Idiom::Pad : Idiom::Phone;
        bool pad = idiom == Idiom::Pad;
        return {idiom, size, scale, "desktop", 0, pad ? 264.0 : 216.0, pad ? 352.0 : 162.0, false};
    }

    // The soft keyboard's height in a window of `size` (landscape when wider than tall); 0 when
    // the device has none.
    double softKeyboardHeight(Size size) const {
        if (!softKeyboard) {
            return 0;
        }
        return size.width > size.height ? landscapeKeyboardHeight : keyboardHeight;
    }
};

} // namespace platform::ui
