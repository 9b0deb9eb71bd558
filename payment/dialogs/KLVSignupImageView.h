#pragma once

#include "payment/NRVUIElements/ZUDFlagView.h"

#include "platform/foundation/Result.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

namespace payment {

// One picture of the reader details screen: a framed picture read from the back end, a caption
// on a flag-shaped band, an info button when there is an information page, and a spinner while
// the picture loads.
class KLVSignupImageView : public platform::ui::View {
public:
    KLVSignupImageView();

    platform::ui::ImageView& imageView() { return *imageView_; }
    platform::ui::Label& titleLabel() { return *titleLabel_; }
    ZUDFlagView& titleLabelContainer() { return *flag_; }
    platform::ui::Button& infoButton() { return *infoButton_; }
    platform::ui::ActivityIndicator& activityIndicator() { return *activity_; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& infoURL() const { return infoURL_; }
    void setInfoURL(std::string url) { infoURL_ = std::move(url); }
    // Reads the picture over HTTPS off the main queue and shows it; an empty address shows none.
    void setImageURL(const std::string& url);
    // Announces the information page (see kZUDWebInlineElementNotificationName).
    void infoButtonPressed();

    void layoutSubviews() override;

private:
    // The picture in what was loaded; none, said in the log, when nothing could be read.
    platform::ui::Image::Ptr pictureFrom(const platform::Result<std::string>& data) const;

    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::shared_ptr<ZUDFlagView> flag_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::ActivityIndicator> activity_;
    std::shared_ptr<platform::ui::Button> infoButton_;
    std::string title_;
    std::string infoURL_;
};

} // namespace payment
