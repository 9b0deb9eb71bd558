/*
 * Limits the measuring width to the label's current width: on a 200 wide label, offers of 300 and
 * 0 both become 200.
 */
#include "payment/NRVUIElements/KLVMultilineLabel.h"

#include <algorithm>

namespace payment {

platform::ui::Size KLVMultilineLabel::sizeThatFits(platform::ui::Size available) const {
    double width = preferredMaxLayoutWidth();
    if (width > 0) {
        available.width = available.width > 0 ? std::min(available.width, width) : width;
    }
    return Label::sizeThatFits(available);
}

} // namespace payment
