#pragma once

#include "platform/ui/TableViewCell.h"

namespace payment {

// A row of the checkout preferences: the picture at the left edge, the texts right of it.
class ZUDSettingReaderManualSelectCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";

    ZUDSettingReaderManualSelectCell();
    void layoutSubviews() override;
};

} // namespace payment
