#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace payment {

// Holds a progress bar centred on the view two levels up, even when this view is off-centre,
// at most 180 points wide (300 on a pad), 9 points high at y 5.
class KLVAutocenteringProgressView : public platform::ui::View {
public:
    static constexpr double phoneMaximumWidth = 180;
    static constexpr double padMaximumWidth = 300;

    const std::shared_ptr<platform::ui::View>& progressView() const { return progressView_; }
    void setProgressView(std::shared_ptr<platform::ui::View> view);

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::View> progressView_;
};

} // namespace payment
