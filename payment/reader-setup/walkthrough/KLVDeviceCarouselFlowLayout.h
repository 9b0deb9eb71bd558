#pragma once

#include "platform/ui/FlowLayout.h"

namespace payment {

// Pages the device carousel one item at a time: a slow release snaps to the nearest page, a
// fast flick goes on to the next page in its direction.
class KLVDeviceCarouselFlowLayout : public platform::ui::FlowLayout {
public:
    // The release speed, in points per millisecond, above which a flick turns the page.
    static constexpr double kFlickVelocity = 0.3;

    double pageWidth() const;
    // `velocity` in points per second, as the scroll view measures it.
    platform::ui::Point targetContentOffset(platform::ui::Point proposed,
                                            platform::ui::Point velocity) const override;
    // The same rule on a given offset and a velocity in points per millisecond.
    static double targetX(double offsetX, double pageWidth, double velocity);
};

} // namespace payment
