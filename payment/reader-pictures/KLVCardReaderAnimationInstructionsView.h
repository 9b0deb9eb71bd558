#pragma once

#include "payment/reader-pictures/KLVCardReaderAnimationView.h"
#include "payment/reader-pictures/KLVInstructionsView.h"

namespace payment {

// A reader picture made of instructions: the instructions view fills the content.
class KLVCardReaderAnimationInstructionsView : public KLVCardReaderAnimationView {
public:
    const std::shared_ptr<KLVInstructionsView>& instructionsView() const {
        return instructionsView_;
    }
    void setInstructionsView(std::shared_ptr<KLVInstructionsView> view);

    // Builds no reader or card picture: only the instructions, when already set.
    void setupContentView() override;
    void layoutSubviews() override;

private:
    std::shared_ptr<KLVInstructionsView> instructionsView_;
};

} // namespace payment
