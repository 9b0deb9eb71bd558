#pragma once

#include "platform/ui/TableViewCell.h"

namespace payment {

// One payment option: the icon inset from the left edge, the name beside it on up to two lines.
class KLVPaymentOptionsCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "cell";

    KLVPaymentOptionsCell();
    void layoutSubviews() override;
};

} // namespace payment
