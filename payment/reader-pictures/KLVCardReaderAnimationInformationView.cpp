/*
 * Shows a picture with a title, a dividing line and a message below it, plus an optional button at
 * the bottom. Setup creates the views with provisional frames, and layout gives them their real
 * sizes from the screen class and the bounds. A factory fills the view in for a reader that was
 * not detected, adding the support phone number to the message.
 */
#include "payment/reader-pictures/KLVCardReaderAnimationInformationView.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/model/KLVJSAccountDetails.h"
#include "payment/webservice/KLVCheckoutTexts.h"
#include "payment/webservice/NRVCashierWebService.h"

namespace payment {

using platform::ui::Color;
using platform::ui::Rect;

namespace {

constexpr double titleHeight = 33;
// Only the starting height: layout later gives the message whatever the container has left below
// the title.
constexpr double messageHeight = 67;
constexpr double buttonHeight = 44;

} // namespace

void KLVCardReaderAnimationInformationView::setupContentView() {
    // The base class's setup is not called, so whatever it would build is absent here, although
    // its layout still runs later.
    contentView()->setClipsToBounds(true);
    imageView_ = platform::ui::make<platform::ui::ImageView>();
    imageView_->setContentMode(platform::ui::ContentMode::Center);
    contentView()->addSubview(imageView_);

    labelContainerView_ = platform::ui::make<View>(Rect(0, 0, 100, 100));
    titleLabel_ = platform::ui::make<platform::ui::Label>(Rect(0, 0, 100, titleHeight));
    titleLabel_->setFont(KelvoFont::kelvoBoldFontOfSize(18));
    titleLabel_->setTextAlignment(platform::ui::TextAlignment::Left);
    titleLabel_->setBackgroundColor(Color::clear());
    // At y = 32 and 1 high, the line covers the last row of the 33 high title. It is added after
    // the title so that it draws on top.
    titleSeparatorView_ = platform::ui::make<View>(Rect(0, titleHeight - 1, 100, 1));
    titleSeparatorView_->setBackgroundColor(colorForStyle(5).value_or(Color::clear()));
    messageTextView_ =
        platform::ui::make<platform::ui::Label>(Rect(0, titleHeight, 100, messageHeight));
    messageTextView_->setTextAlignment(platform::ui::TextAlignment::Left);
    messageTextView_->setFont(KelvoFont::kelvoFontOfSize(14));
    messageTextView_->setBackgroundColor(Color::clear());
    messageTextView_->setNumberOfLines(0);
    labelContainerView_->addSubview(titleLabel_);
    labelContainerView_->addSubview(messageTextView_);
    labelContainerView_->addSubview(titleSeparatorView_);
    contentView()->addSubview(labelContainerView_);

    button_ = KLVButton::buttonWithStyle(1);
    // A hidden button reserves no space in layout, so the text gets the full height until someone
    // shows the button and gives it a title.
    button_->setHidden(true);
    contentView()->addSubview(button_);
    setNeedsLayout();
}

void KLVCardReaderAnimationInformationView::layoutSubviews() {
    KLVCardReaderAnimationView::layoutSubviews();
    auto screen = currentScreenClass();
    double margin = screen == KLVScreenClass::ShortPhone ? 10 : 20;
    double pictureHeight = 130;
    if (screen == KLVScreenClass::TallPhone) {
        pictureHeight = 200;
    } else if (screen == KLVScreenClass::Pad) {
        pictureHeight = 260;
    }
    const Rect& b = bounds();
    imageView_->setFrame(Rect(0, 0, b.width(), pictureHeight));
    // An unset title counts as empty, and a visible button without a title gets no space either.
    // It is then placed one margin below the bottom of the bounds.
    bool buttonShown =
        !button_->isHidden() &&
        !button_->title(platform::ui::ControlState::Normal).value_or(std::string()).empty();
    // On a tall phone with bounds of 320 x 500 at the origin, a shown button reserves 2 * 20 + 44
    // = 84. The container is then 280 wide and 500 - 284 = 216 high, and the message gets 216 - 33
    // = 183. The button starts at 200 + 216 + 20 = 436 and ends at 480, leaving one margin below
    // it.
    double reserve = buttonShown ? 2 * margin + buttonHeight : 0;
    labelContainerView_->setFrame(Rect(b.x() + margin, b.y() + pictureHeight,
                                       b.width() - 2 * margin,
                                       b.height() - (pictureHeight + reserve)));
    // The title, its line and the message follow the container's width; the message takes
    // what the container has below the title.
    double width = labelContainerView_->bounds().width();
    double height = labelContainerView_->bounds().height();
    titleLabel_->setFrame(Rect(0, 0, width, titleHeight));
    titleSeparatorView_->setFrame(Rect(0, titleHeight - 1, width, 1));
    messageTextView_->setFrame(Rect(0, titleHeight, width, height - titleHeight));
    button_->setFrame(Rect(margin, labelContainerView_->frame().maxY() + margin,
                           b.width() - 2 * margin, buttonHeight));
}

std::shared_ptr<KLVCardReaderAnimationInformationView>
KLVCardReaderAnimationInformationView::animationInformationViewForUndetectedReader() {
    // The labels and the image view are null until setup has run, so creation has to include setup
    // before the lines below fill them.
    auto view = create<KLVCardReaderAnimationInformationView>();
    auto details = NRVCashierWebService::defaultService().accountDetails();
    // Account details may not be there yet, and the default support number then keeps the message
    // complete.
    std::string phone = details ? details->supportPhoneNumberDisplayString()
                                : KLVJSAccountDetails::defaultSupportPhoneNumber();
    view->messageTextView_->setText(formatWithArgument(
        KLVSharedLocalizedString(std::string("KLVReaderNotDetectedMessageFormat")), phone));
    view->titleLabel_->setText(KLVSharedLocalizedString(std::string("KLVReaderNotDetectedTitle")));
    // If the style has no colour, the label keeps the one it already has.
    if (auto colour = colorForStyle(10)) {
        view->titleLabel_->setTextColor(*colour);
    }
    view->imageView_->setImage(kelvoSharedImageNamed("payment-reader-not-detected"));
    return view;
}

} // namespace payment
