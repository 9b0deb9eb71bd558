#pragma once

#include "payment/forms/QEntryTableViewCell.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace payment {

class QImageElement;

// The picture row: the picture on the left; title, subtitle and the upload status (icon, pill
// text, spinner) beside it. Laid out in code for the 190 pt row.
class QImageTableViewCell : public QEntryTableViewCell {
public:
    explicit QImageTableViewCell(std::string reuseIdentifier);

    using QEntryTableViewCell::prepareForElement;
    void prepareForElement(const std::shared_ptr<QImageElement>& element,
                           platform::ui::TableView* table, QDialogController* controller);
    void layoutSubviews() override;

    platform::ui::ImageView& displayImageView() { return *display_; }
    platform::ui::ImageView& statusImageView() { return *statusImage_; }
    platform::ui::Label& statusLabel() { return *statusLabel_; }
    platform::ui::ActivityIndicator& activityIndicator() { return *spinner_; }
    platform::ui::Label& titleLabel() { return *title_; }
    platform::ui::Label& subtitleLabel() { return *subtitle_; }

private:
    std::shared_ptr<platform::ui::ImageView> display_;
    std::shared_ptr<platform::ui::ImageView> statusImage_;
    std::shared_ptr<platform::ui::Label> statusLabel_;
    std::shared_ptr<platform::ui::ActivityIndicator> spinner_;
    std::shared_ptr<platform::ui::Label> title_;
    std::shared_ptr<platform::ui::Label> subtitle_;
};

} // namespace payment
