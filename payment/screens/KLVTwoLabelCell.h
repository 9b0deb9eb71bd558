#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// A rounded grid cell with an upper and a lower text; the upper one is centred vertically when
// there is no lower text.
class KLVTwoLabelCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "KLVPaymentTipActionCellIdentifierTwoLine";

    KLVTwoLabelCell();

    platform::ui::Label& labelTop() { return *top_; }
    platform::ui::Label& labelBottom() { return *bottom_; }
    bool topLabelCenteredVertically() const { return centred_; }

    void awakeFromNib();
    // None takes the defaults: 20 points above, 14 below.
    void setFontTop(const std::optional<platform::ui::Font>& top,
                    const std::optional<platform::ui::Font>& bottom);
    void setTextTop(const std::string& top, const std::optional<std::string>& bottom);
    void setTopLabelCenteredVertically(bool centred);
    void setTextColor(const platform::ui::Color& color);
    void setTextAlignment(platform::ui::TextAlignment alignment);

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::Label> top_;
    std::shared_ptr<platform::ui::Label> bottom_;
    bool centred_ = true;
};

} // namespace payment
