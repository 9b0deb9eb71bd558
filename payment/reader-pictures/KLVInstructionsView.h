#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace payment {

// Numbered instructions: a title picture, a title, a description, four instructions each with
// a picture, and a button at the bottom. Its layout is built in code; the configurations fill
// in pictures and texts.
class KLVInstructionsView : public platform::ui::View {
public:
    KLVInstructionsView();

    // An empty instructions view with its button styled.
    static std::shared_ptr<KLVInstructionsView> instructionsView();
    // How to allow microphone access in the system settings.
    static std::shared_ptr<KLVInstructionsView> instructionsViewForMicrophoneSettings();

    // The app icon whose width is nearest the fourth picture's width; none when the app lists
    // no icons.
    platform::ui::Image::Ptr appIconForInstructions() const;

    std::shared_ptr<platform::ui::ImageView> imageViewTitle() const { return imageViewTitle_; }
    std::shared_ptr<platform::ui::Label> labelTitle() const { return labelTitle_; }
    std::shared_ptr<platform::ui::Label> labelDescription() const { return labelDescription_; }
    std::shared_ptr<platform::ui::Label> labelInstruction(int number) const;
    std::shared_ptr<platform::ui::ImageView> imageViewInstruction(int number) const;
    std::shared_ptr<KLVButton> buttonBottom() const { return buttonBottom_; }

    void layoutSubviews() override;

private:
    void awakeFromNib();

    std::shared_ptr<platform::ui::ImageView> imageViewTitle_;
    std::shared_ptr<platform::ui::Label> labelTitle_;
    std::shared_ptr<platform::ui::Label> labelDescription_;
    std::shared_ptr<platform::ui::Label> labelInstructions_[4];
    std::shared_ptr<platform::ui::ImageView> imageViewInstructions_[4];
    std::shared_ptr<KLVButton> buttonBottom_;
};

} // namespace payment
