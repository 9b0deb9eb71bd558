#pragma once

#include "payment/NRVUIElements/KLVButton.h"

#include "platform/ui/Label.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/View.h"

#include <memory>

namespace payment {

// The login screen's panel that asks for location permission: a title, a text and a button
// that opens the desktop's location settings. The title and text wrap to the panel's width and
// take the height they need; what does not fit scrolls.
class KLVLocationDeniedView : public platform::ui::View {
public:
    KLVLocationDeniedView();

    platform::ui::Label& titleLabel() { return *title_; }
    platform::ui::Label& textLabel() { return *text_; }
    KLVButton& openSettingsButton() { return *settings_; }
    // Zero hides the button's room.
    void setOpenSettingsButtonHeight(double height);

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::ScrollArea> content_;
    std::shared_ptr<platform::ui::Label> title_;
    std::shared_ptr<platform::ui::Label> text_;
    std::shared_ptr<KLVButton> settings_;
    double settingsHeight_ = 44;
};

} // namespace payment
