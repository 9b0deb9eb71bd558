/*
 * Shows one reader picture with its caption, flag band, spinner and info button. setImageURL()
 * starts the spinner and a load; the answer goes through pictureFrom(), which turns a failed load
 * or unreadable data into no picture, and then the spinner stops. layoutSubviews() places the
 * parts and decides from infoURL_ whether the info button shows. Pressing that button posts a
 * notification for others to act on; no page is opened here.
 */
#include "payment/dialogs/KLVSignupImageView.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/KelvoShadow.h"
#include "payment/dialogs/KLVSignupContentLoader.h"
#include "payment/dialogs/ZUDWebInlineElement.h"

#include "payment/checkout/ZUDImageDecoding.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OutsideText.h"
#include "platform/ui/MainScreen.h"

#include <cmath>

namespace payment {

namespace ui = platform::ui;

KLVSignupImageView::KLVSignupImageView()
    : imageView_(ui::make<ui::ImageView>()), flag_(ui::make<ZUDFlagView>()),
      titleLabel_(ui::make<ui::Label>()),
      activity_(ui::make<ui::ActivityIndicator>(ui::ActivityIndicatorStyle::Gray)),
      infoButton_(ui::make<ui::Button>(ui::ButtonType::System)) {
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView_->setBackgroundColor(ui::Color::whiteColor());
    imageView_->layer().setBorderWidth(1);
    imageView_->layer().setBorderColor(tintColor());
    imageView_->layer().setCornerRadius(4.0);
    imageView_->setClipsToBounds(true);
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setTextColor(ui::Color::whiteColor());
    bool pad = ui::mainScreen().idiom == ui::Idiom::Pad;
    titleLabel_->setFont(KelvoFont::kelvoFontOfSize(pad ? 15 : 11));
    klv_setDefaultShadowWithColor(*titleLabel_,
                                  colorForStyle(KLVColorStyle(18)).value_or(ui::Color::black()));
    flag_->setDrawWithoutText(true);
    infoButton_->setTitle("\u24d8", ui::ControlState::Normal);
    infoButton_->setTitleColor(colorForStyle(KLVColorStyle(18)).value_or(ui::Color::black()),
                               ui::ControlState::Normal);
    // The view owns the button and so this action; a shared pointer to the view in it would keep
    // the view alive for ever.
    infoButton_->addAction(ui::ControlEvent::TouchUpInside,
                           [this](ui::Control&) { infoButtonPressed(); });
    // Stopping the spinner also hides it, so setImageURL() has to unhide it but never hides it
    // itself.
    activity_->setHidesWhenStopped(true);
    activity_->setHidden(true);
    // Later subviews are drawn over earlier ones: the flag has to follow the picture, and the
    // white caption the flag, or they would be covered.
    addSubview(imageView_);
    addSubview(flag_);
    addSubview(titleLabel_);
    addSubview(activity_);
    addSubview(infoButton_);
}

void KLVSignupImageView::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    setNeedsLayout();
}

void KLVSignupImageView::setImageURL(const std::string& url) {
    activity_->setHidden(false);
    activity_->startAnimating();
    if (url.empty()) {
        // Nothing will come: the spinner would turn for ever.
        activity_->stopAnimating();
        return;
    }
    // The load may answer after the view has gone, and a weak pointer lets the answer end there.
    // shared_from_this() needs a view already owned by a shared pointer, so this cannot be called
    // from the constructor.
    std::weak_ptr<KLVSignupImageView> weak =
        std::static_pointer_cast<KLVSignupImageView>(shared_from_this());
    KLVSignupContentLoader::load(url, [weak](const platform::Result<std::string>& data) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // A failed load gives null here, which also takes away a picture shown before.
        self->imageView_->setImage(self->pictureFrom(data));
        self->activity_->stopAnimating();
        self->setNeedsLayout();
    });
}

ui::Image::Ptr KLVSignupImageView::pictureFrom(const platform::Result<std::string>& data) const {
    if (!data.ok()) {
        platform::log(
            "Reader picture " + platform::quotedForConsole(title_) +
            " could not be loaded: " + platform::escapedForConsole(data.error().description));
        return nullptr;
    }
    auto picture = decodeImage(platform::Bytes(data->begin(), data->end()));
    if (!picture) {
        platform::log("Reader picture " + platform::quotedForConsole(title_) +
                      " could not be read: not a PNG or JPEG.");
    }
    return picture;
}

void KLVSignupImageView::infoButtonPressed() {
    auto url = platform::URL::fromString(infoURL_);
    if (!url) {
        return;
    }
    platform::Notification note{kZUDWebInlineElementNotificationName, this, {}};
    note.userInfo[kZUDWebInlineElementNotificationKeyURL] = *url;
    platform::NotificationCenter::defaultCenter().post(note);
}

void KLVSignupImageView::layoutSubviews() {
    View::layoutSubviews();
    ui::Rect b = bounds();
    imageView_->setFrame(b);
    ui::Size fitted = titleLabel_->sizeThatFits({b.width(), 1e6});
    titleLabel_->setFrame({{5, std::floor(0.7 * b.height())}, fitted});
    // The flag is drawn upright and turned a quarter to the left about its top middle, which
    // sits 2 points left of the view at the caption's middle.
    double across = fitted.height + 6;
    // For a caption of 100 by 26, across is 32 and along is 130. The quarter turn swaps them, so
    // the flag covers 130 sideways and 32 down; its centre at -2 + 65 = 63 makes it run from -2 to
    // 128.
    double along = fitted.width + 30;
    flag_->setTransform(ui::AffineTransform::identity());
    flag_->setBounds({0, 0, across, along});
    flag_->setCenter({-2 + along / 2, titleLabel_->frame().midY()});
    flag_->setTransform({0, -1, 1, 0, 0, 0});
    flag_->setNeedsDisplay();
    ui::Size info{30, 30};
    // The button's middle stays 20 points from the right and top edges: in a view 200 wide its
    // frame runs from 165 to 195 across and from 5 to 35 down.
    infoButton_->setFrame({{b.width() - 20 - info.width / 2, 20 - info.height / 2}, info});
    infoButton_->setHidden(infoURL_.empty());
    ui::Size spinner = activity_->frame().size;
    activity_->setFrame({{std::floor(b.width() / 2), std::floor(b.height() / 2)}, spinner});
}

} // namespace payment
