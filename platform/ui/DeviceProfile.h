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

    static DeviceProfile phone480() { return {Idiom::Phone, {320, 480}, 2, "phone", 20, 216}; }
    static DeviceProfile phone568() { return {Idiom::Phone, {320, 568}, 2, "phone", 20, 216}; }
    static DeviceProfile tablet() { return {Idiom::Pad, {768, 1024}, 2, "tablet", 20, 264}; }
    // A desktop window of any size: no status bar; the idiom follows its width.
    static DeviceProfile window(Size size, double scale = 1) {
        Idiom idiom = size.width >= 768 ? Idiom::Pad : Idiom::Phone;
        return {idiom, size, scale, "desktop", 0, idiom == Idiom::Pad ? 264.0 : 216.0};
    }
};

} // namespace platform::ui
