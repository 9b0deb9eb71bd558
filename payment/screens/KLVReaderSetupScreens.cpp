#include "payment/screens/KLVReaderSetupScreens.h"

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "platform/ui/Label.h"

#include <mutex>

namespace payment {

namespace {

std::mutex factoriesMutex;

struct Factories {
    KLVTerminalSetupFactory terminalSetup;
    KLVInstructionsViewFactory microphone;
};

Factories& factories() {
    static Factories installed;
    return installed;
}

// The instructions as text with a close button under it.
class PlainInstructionsView final : public KLVInstructionsView {
public:
    PlainInstructionsView() {
        label_->setNumberOfLines(0);
        label_->setTextAlignment(platform::ui::TextAlignment::Center);
        label_->setFont(KelvoFont::kelvoFontOfSize(18));
        label_->setText(
            KLVSharedLocalizedString(std::string("CheckoutMicrophoneInstructionsText")));
        button_->setTitle(
            KLVSharedLocalizedString(std::string("CheckoutMicrophoneInstructionsButtonTitle")));
        addSubview(label_);
        addSubview(button_);
    }
    platform::ui::Button& bottomButton() override { return *button_; }
    void layoutSubviews() override {
        View::layoutSubviews();
        auto b = bounds();
        label_->setFrame({20, 20, std::max(0.0, b.width() - 40), std::max(0.0, b.height() - 110)});
        button_->setFrame({20, std::max(0.0, b.height() - 70), std::max(0.0, b.width() - 40), 50});
    }

private:
    std::shared_ptr<platform::ui::Label> label_ = platform::ui::make<platform::ui::Label>();
    std::shared_ptr<KLVButton> button_ = KLVButton::buttonWithStyle(1);
};

} // namespace

void setTerminalSetupFactory(KLVTerminalSetupFactory factory) {
    std::lock_guard lock(factoriesMutex);
    factories().terminalSetup = std::move(factory);
}

platform::ui::ViewController::Ptr terminalSetup() {
    KLVTerminalSetupFactory factory;
    {
        std::lock_guard lock(factoriesMutex);
        factory = factories().terminalSetup;
    }
    return factory ? factory() : nullptr;
}

void setMicrophoneInstructionsFactory(KLVInstructionsViewFactory factory) {
    std::lock_guard lock(factoriesMutex);
    factories().microphone = std::move(factory);
}

std::shared_ptr<KLVInstructionsView> instructionsViewForMicrophoneSettings() {
    KLVInstructionsViewFactory factory;
    {
        std::lock_guard lock(factoriesMutex);
        factory = factories().microphone;
    }
    auto made = factory ? factory() : nullptr;
    return made ? made : platform::ui::make<PlainInstructionsView>();
}

} // namespace payment
