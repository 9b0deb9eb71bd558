#pragma once

#include "payment/NRVUIElements/NRVCornerView.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace payment {

// A view filled with a linear gradient whose chosen corners are rounded by corner views.
class NRVRoundedGradientView : public platform::ui::View {
public:
    NRVRoundedGradientView();
    explicit NRVRoundedGradientView(const platform::ui::Rect& frame);

    // The gradient: colours at locations (0..1, evenly spread when none are given) along the
    // line from the start to the end point, both in unit coordinates of the view.
    void setGradientColors(std::vector<platform::ui::Color> colors);
    void setGradientLocations(std::vector<double> locations);
    void setStartPoint(platform::ui::Point p);
    void setEndPoint(platform::ui::Point p);

    double roundedCornerRadius() const { return roundedCornerRadius_; }
    void setRoundedCornerRadius(double r);
    int cornerPositionsMask() const { return cornerPositionsMask_; }
    void setCornerPositionsMask(int mask);
    const std::vector<std::shared_ptr<NRVCornerView>>& cornerViews() const { return cornerViews_; }
    void setCornerViews(std::vector<std::shared_ptr<NRVCornerView>> views);

    void layoutSubviews() override;
    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;

private:
    std::vector<platform::ui::Color> colors_;
    std::vector<double> locations_;
    platform::ui::Point start_{0.5, 0};
    platform::ui::Point end_{0.5, 1};
    double roundedCornerRadius_ = 5.0;
    int cornerPositionsMask_ = 0;
    std::vector<std::shared_ptr<NRVCornerView>> cornerViews_;
};

} // namespace payment
