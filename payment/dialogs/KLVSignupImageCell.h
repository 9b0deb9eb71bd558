#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/dialogs/KLVSignupImageView.h"

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <vector>

namespace payment {

class KLVSignupImageElement;
class QDialogController;

// Lays out one or two reader pictures with a button under each. A button hands its record to
// the form's controller as a button row of the form would.
class KLVSignupImageCell : public platform::ui::TableViewCell {
public:
    // The picture's side.
    static constexpr double sidePhone = 140;
    static constexpr double sidePad = 220;
    static constexpr double buttonHeight = 44;

    explicit KLVSignupImageCell(std::string reuseIdentifier);

    void prepareForElement(const KLVSignupImageElement& element, platform::ui::TableView* table,
                           QDialogController* controller);
    void prepareForReuse() override;
    void layoutSubviews() override;

    const std::vector<std::shared_ptr<KLVSignupImageView>>& imageViews() const {
        return imageViews_;
    }
    const std::vector<std::shared_ptr<KLVButton>>& buttons() const { return buttons_; }

private:
    void removeViews();
    void layOutOne(const platform::ui::Rect& content, double side);
    void layOutTwo(const platform::ui::Rect& content, double side, bool pad);

    std::vector<std::shared_ptr<KLVSignupImageView>> imageViews_;
    std::vector<std::shared_ptr<KLVButton>> buttons_;
    bool loggedLeftOut_ = false;
};

} // namespace payment
