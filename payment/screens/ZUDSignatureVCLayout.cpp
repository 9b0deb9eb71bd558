/*
 * Builds, styles, fills and arranges the views of the signature screen. On first load loadView
 * makes the tree, then viewDidLoad styles it and copies the stored values in, one set-up step at a
 * time; these steps can run again later when a value changes. viewDidLayoutSubviews turns the
 * current style, card position and hidden flags into frames, so steps that change what it depends
 * on ask for a new layout. The co-branding watermark may arrive after all this from an image load,
 * and it then removes the placeholder for good, which is why layout checks for both.
 */
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/screens/ZUDSignatureVC.h"
#include "payment/screens/ZUDSignatureVCViews.h"
#include "platform/ui/MainScreen.h"

#include <cmath>

namespace payment {

namespace ui = platform::ui;

namespace {

// Gap in points between the signing area's edges and what stands in it.
constexpr double wrapperMargin = 10;
// Also the room kept free below the pad when the card box stands at the bottom.
constexpr double cardBoxHeight = 64;
constexpr double linkHeight = 30;
constexpr double closeHeight = 44;
constexpr double toolbarHeight = 44;
// Strip below the signing area on a pad device. The confirm button is 50 high with 10 above and
// below, the total 40 high with 15 above and below.
constexpr double padButtonArea = 70;
// Side of the square clear button, and the width the link leaves free for it on a phone.
constexpr double clearSize = 44;

// Returns the child with its concrete type, so a view can be created, attached and stored in one
// expression. Order of calls matters: a later child lies above an earlier one.
template <typename T> std::shared_ptr<T> addTo(ui::View& parent, std::shared_ptr<T> child) {
    parent.addSubview(child);
    return child;
}

std::shared_ptr<ui::Label> label(ui::View& parent, double size) {
    auto l = addTo(parent, ui::make<ui::Label>());
    l->setFont(KelvoFont::kelvoFontOfSize(size));
    return l;
}

// A style number without a colour falls back to mid grey, so callers need not handle a missing
// value.
ui::Color style(KLVColorStyle s) {
    return colorForStyle(s).value_or(ui::Color::white(0.5));
}

} // namespace

// The first view() call runs loadView, and with it buildViews, which sets views_. Do not use this
// or the accessors below inside buildViews before that assignment, where views_ is still null.
ZUDSignatureVC::Views& ZUDSignatureVC::loaded() {
    view();
    return *views_;
}

ui::View& ZUDSignatureVC::mainContentView() {
    return *loaded().mainContent;
}
ZUDSignatureRecordingView& ZUDSignatureVC::signatureRecordingView() {
    return *loaded().pad;
}
ui::View& ZUDSignatureVC::signaturWrapperView() {
    return *loaded().wrapper;
}
ui::View& ZUDSignatureVC::cardInfoContainerView() {
    return *loaded().cardBox;
}
ui::ImageView& ZUDSignatureVC::cardTypeImageView() {
    return *loaded().cardType;
}
ui::Label& ZUDSignatureVC::cardLabel1() {
    return *loaded().card1;
}
ui::Label& ZUDSignatureVC::cardLabel2() {
    return *loaded().card2;
}
ui::Label& ZUDSignatureVC::cardLabelHolder() {
    return *loaded().holder;
}
ui::Label& ZUDSignatureVC::titleLabelMerchant() {
    return *loaded().merchant;
}
ui::Label& ZUDSignatureVC::titleLabelStatus() {
    return *loaded().status;
}
ui::Label& ZUDSignatureVC::titleLabelTotal() {
    return *loaded().total;
}
ui::Label& ZUDSignatureVC::legalDisclaimerLabelBottom() {
    return *loaded().legalBottom;
}
ui::WebView& ZUDSignatureVC::legalDislaimerWebView() {
    return *loaded().webView;
}
ui::Button& ZUDSignatureVC::legalDisclaimerButton() {
    return *loaded().link;
}
ui::Button& ZUDSignatureVC::legalDisclaimerCloseButton() {
    return *loaded().close;
}
KLVButton& ZUDSignatureVC::doneButton() {
    return *loaded().done;
}
ui::View& ZUDSignatureVC::iPhoneToolbar() {
    return *loaded().toolbar;
}
ui::Button& ZUDSignatureVC::iPhoneBarButtonCheckout() {
    return *loaded().toolbarCheckout;
}
ui::Button& ZUDSignatureVC::buttonClearSignature() {
    return *loaded().clear;
}

// The base call comes first because buildViews hangs its tree on the root view that view()
// returns.
void ZUDSignatureVC::loadView() {
    KLVViewController::loadView();
    buildViews();
}

// The view tree a layout file would give: the main content holds the phone toolbar, the
// payee and amount labels, the signing area and the confirm button; the signing area holds the
// legal texts, the card box and the wrapper with watermark, pad, placeholder and clear button.
void ZUDSignatureVC::buildViews() {
    // Filled through a local and published to views_ only when complete, so viewsReady() never
    // reports a half-built tree.
    auto v = std::make_shared<Views>();
    ui::View& root = view();
    v->mainContent = addTo(root, ui::make<ui::View>());
    ui::View& main = *v->mainContent;
    v->container = addTo(main, ui::make<ui::View>());
    v->toolbar = addTo(main, ui::make<ui::View>());
    v->toolbarCheckout = addTo(*v->toolbar, ui::Button::withType(ui::ButtonType::System));
    v->status = label(*v->toolbar, 13);
    v->merchant = label(main, 15);
    v->total = label(main, 16);
    v->done = addTo(main, KLVButton::buttonWithStyle(1));

    ui::View& area = *v->container;
    v->webView = addTo(area, ui::make<ui::WebView>());
    v->wrapper = addTo(area, ui::make<ui::View>());
    v->pad = addTo(*v->wrapper, ui::make<ZUDSignatureRecordingView>());
    placeholder_ = addTo(*v->wrapper, ui::make<NRVAnimatingLabel>());
    v->clear = addTo(*v->wrapper, ui::Button::withType(ui::ButtonType::Custom));
    // Added after the wrapper so that the card box lies above the pad, whose top-left corner it
    // covers unless it stands at the bottom.
    v->cardBox = addTo(area, ui::make<ui::View>());
    v->legalBottom = label(area, 10);
    v->legalBottom->setNumberOfLines(0);
    // On a phone the link lies over the top of the pad.
    v->link = addTo(area, ui::make<ZUDSignatureLinkButton>());
    v->close = addTo(area, ui::Button::withType(ui::ButtonType::System));
    // Texts and pictures over the pad let the strokes through to it.
    placeholder_->setUserInteractionEnabled(false);

    ui::View& card = *v->cardBox;
    v->cardType = addTo(card, ui::make<ui::ImageView>());
    v->cardLines = addTo(card, ui::make<ui::View>());
    v->card1 = label(*v->cardLines, 13);
    v->card2 = label(*v->cardLines, 13);
    v->holder = label(card, 13);
    v->signatureIcon = label(card, 13);
    v->signatureIcon->setText("\u00D7");

    // Makes a button handler from a member function. The handler holds only a weak pointer: a
    // strong one would form a cycle from controller to view to button and back, and the screen
    // would never be freed. If the controller is gone, the tap does nothing.
    auto weakSelf = [this](void (ZUDSignatureVC::*action)(const void*)) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        return [weak, action](ui::Control& sender) {
            if (auto self = std::static_pointer_cast<ZUDSignatureVC>(weak.lock())) {
                ((*self).*action)(&sender);
            }
        };
    };
    v->done->addAction(ui::ControlEvent::TouchUpInside, weakSelf(&ZUDSignatureVC::done));
    // The toolbar button is the phone's counterpart of the confirm button, which is hidden there;
    // both run the same action.
    v->toolbarCheckout->addAction(ui::ControlEvent::TouchUpInside, weakSelf(&ZUDSignatureVC::done));
    v->clear->addAction(ui::ControlEvent::TouchUpInside, weakSelf(&ZUDSignatureVC::clearSignature));
    v->link->addAction(ui::ControlEvent::TouchUpInside,
                       weakSelf(&ZUDSignatureVC::toggleFullscreenLegalDisclaimer));
    v->close->addAction(ui::ControlEvent::TouchUpInside,
                        weakSelf(&ZUDSignatureVC::toggleFullscreenLegalDisclaimer));
    views_ = v;

    platform::WebViewConfiguration configuration;
    // Must be set before the page is made, since the configuration is handed over at creation.
    configuration.javaScriptEnabled = false;
    legalPage_ = platform::WebView::make(configuration);
    // Without a page the web view stays empty, and loadLongLegalText skips loading.
    if (legalPage_) {
        legalPage_->setNavigationDelegate(legalPolicy_);
        v->webView->setPage(legalPage_);
    }
}

void ZUDSignatureVC::viewDidLoad() {
    KLVViewController::viewDidLoad();
    view().setBackgroundColor(ui::Color::whiteColor());
    // Has to run before the watermark step: it uses placeholder_ unchecked, and a cached watermark
    // removes that label at once.
    styleViews();
    // Confirming starts disabled, as nothing has been signed when the view loads.
    setNextButtonEnabled(false);
    setupLegalDisclaimer();
    setupMerchantDetails();
    setupTransactionDetails();
    setupCustomerDetails();
    setupCardDetails();
    addCobrandingWatermarkIfNeeded();
    // On a phone both labels are laid over the toolbar, from y 2 to 42 of its 44 points, but are
    // its siblings, not its children. They must stand above its white background to be seen.
    views_->mainContent->bringSubviewToFront(views_->merchant.get());
    views_->mainContent->bringSubviewToFront(views_->total.get());
}

// Sets what does not depend on the creator's texts: colours, fonts, fixed wording, and which
// controls exist for the device. A phone shows the toolbar with payee and checkout button; a pad
// device shows the confirm button instead.
void ZUDSignatureVC::styleViews() {
    Views& v = *views_;
    bool phone = !KLVIsPad();
    v.toolbar->setHidden(!phone);
    v.merchant->setHidden(!phone);
    v.status->setHidden(!phone);
    v.done->setHidden(phone);
    if (phone) {
        v.toolbar->setBackgroundColor(ui::Color::whiteColor());
        v.toolbarCheckout->setTintColor(tintColor());
    } else {
        // The View:: qualifier calls the base version directly, bypassing any override in the
        // button class.
        v.done->View::setBackgroundColor(ui::Color::clear());
    }
    setServerProvidedTitleDoneButton(titleDoneButton_);
    v.clear->setImage(kelvoSharedImageNamed("payment-icon-delete"));
    v.mainContent->setBackgroundColor(style(3));
    v.container->setBackgroundColor(style(2));
    v.cardBox->setBackgroundColor(style(2));
    v.wrapper->setBackgroundColor(ui::Color::whiteColor());
    v.wrapper->layer().setBorderWidth(1.0);
    v.wrapper->layer().setBorderColor(style(5));
    placeholder_->setBackgroundColor(ui::Color::clear());
    v.holder->setTextColor(style(24));
    v.signatureIcon->setTextColor(v.holder->textColor());
    v.total->setFont(KelvoFont::kelvoFontOfSize(16));

    v.webView->setBackgroundColor(ui::Color::whiteColor());
    v.webView->layer().setBorderWidth(1.0);
    v.webView->layer().setBorderColor(style(5));
    v.close->setTitle(signatureText("OK"));

    placeholder_->setText(signatureText("ZUDSignatureSignHere"));
    placeholder_->setFont(KelvoFont::kelvoSignatureHintFont());
    placeholder_->setHighlightTextColor(tintColor());
    placeholder_->setTextColor(style(18));

    v.pad->setBaseStrokeColor(tintColor());
    // Clear, so that the watermark inserted beneath the pad shows through.
    v.pad->setBackgroundColor(ui::Color::clear());
    // The cast goes through the shared pointer to this object, so the pad receives a pointer that
    // shares ownership with the controller's real owner.
    v.pad->setSignatureDelegate(std::dynamic_pointer_cast<ZUDSignatureRecordingViewDelegate>(
        std::static_pointer_cast<ZUDSignatureVC>(shared_from_this())));
    // Gives the pad the clear button that lies over its top-right corner.
    v.pad->setTapTargetClear(v.clear);
}

// Set-up steps.

void ZUDSignatureVC::setupLegalDisclaimer() {
    setupLegalDisclaimerDisplayState();
    if (!views_->legalBottom->isHidden()) {
        views_->legalBottom->setText(textLegalBottom_.value_or(""));
    }
}

// In the card style the link, the close button and the web view are all hidden; in the long style
// only the web view shows. In the link style either the link shows or, once opened, the web view
// and close button. The bottom label follows the card position instead, whatever the style.
void ZUDSignatureVC::setupLegalDisclaimerDisplayState() {
    setupLegalDisclaimerButtonTitle();
    Views& v = *views_;
    bool link = style_ == ZUDLegalDisclaimerDisplayStyleLink;
    bool open = link && displaysFullscreen_;
    v.link->setHidden(!link || open);
    v.close->setHidden(!open);
    v.webView->setHidden(!(style_ == ZUDLegalDisclaimerDisplayStyleLongVisible || open));
    v.legalBottom->setHidden(!cardInfoDisplayAtBottom_);
    view().setNeedsLayout();
}

void ZUDSignatureVC::setupLegalDisclaimerButtonTitle() {
    ui::Button& link = *views_->link;
    // Without a title the link keeps whatever colour and font it had, since there is nothing to
    // draw.
    if (!titleDisclaimerButton_ || titleDisclaimerButton_->empty()) {
        link.setTitle(std::string());
        return;
    }
    link.setTitle(*titleDisclaimerButton_);
    // The lightest grey that reads at 4.5:1 on the light grey the link stands on.
    link.setTitleColor(ui::Color::white(113.0 / 255));
    link.titleLabel().setFont(KelvoFont::kelvoBoldFontOfSize(11));
}

void ZUDSignatureVC::setupTopLabelMerchantName() {
    // A pad device shows the payee as the controller's title; a phone uses the label over its
    // toolbar.
    if (KLVIsPad()) {
        setTitle(textMerchant_.value_or(""));
    } else {
        views_->merchant->setText(textMerchant_.value_or(""));
    }
}

void ZUDSignatureVC::setupMerchantDetails() {
    setupTopLabelMerchantName();
    // The card style never shows the long text, so the page is not loaded for it.
    if (style_ == ZUDLegalDisclaimerDisplayStyleCard) {
        return;
    }
    loadLongLegalText();
}

// The long text is shown with scripts off, no address of its own and every navigation
// refused; a missing built-in text leaves the page empty.
void ZUDSignatureVC::loadLongLegalText() {
    // A server text is used as it is, even when empty, because only its presence is tested. The
    // built-in mandate is made with the merchant address only when no server text was given.
    std::optional<std::string> html = longLegalHTML_;
    if (!html) {
        html = builtInMandateHTML(KLVSharedResourcesBundle(), merchantAddressELV_);
    }
    if (html && legalPage_) {
        legalPage_->loadHTMLString({*html, std::nullopt});
    }
}

void ZUDSignatureVC::setupTransactionDetails() {
    views_->total->setText(textTotal_.value_or(""));
}

void ZUDSignatureVC::setupCustomerDetails() {
    // A missing and an empty name are treated alike: both show the localised card holder wording.
    bool known = textHolder_ && !textHolder_->empty();
    views_->holder->setText(known ? *textHolder_ : signatureText("SignatureVCCardHolder"));
}

void ZUDSignatureVC::setupCardDetails() {
    views_->cardType->setImage(cardIcon_);
    views_->card1->setText(textCard1_.value_or(""));
    views_->card2->setText(textCard2_.value_or(""));
    // Layout has to run again because layoutCardLines splits the room by which of the two texts is
    // empty.
    view().setNeedsLayout();
}

// Layout.

void ZUDSignatureVC::viewDidLayoutSubviews() {
    KLVViewController::viewDidLayoutSubviews();
    Views& v = *views_;
    ui::Rect whole = view().bounds();
    bool phone = !KLVIsPad();
    // A phone's content swaps width and height before it is turned: a view of 320 by 568 gives
    // content of 568 by 320.
    ui::Size content = phone ? ui::Size{whole.height(), whole.width()} : whole.size;
    v.mainContent->setTransform(ui::AffineTransform::identity());
    v.mainContent->setBounds({{0, 0}, content});
    // Size and place are set through bounds and centre, not the frame, because a frame describes
    // the box around the rotated view. The shared centre makes the turned content cover the whole
    // view.
    v.mainContent->setCenter({whole.x() + whole.width() / 2, whole.y() + whole.height() / 2});
    if (phone) {
        // A quarter turn counter-clockwise: the customer signs in landscape.
        v.mainContent->setTransform({0, -1, 1, 0, 0, 0});
    }

    v.toolbar->setFrame({{0, 0}, {content.width, toolbarHeight}});
    v.toolbarCheckout->setFrame({{content.width - 150, 0}, {150, toolbarHeight}});
    v.status->setFrame({{content.width / 2 - 60, 0}, {120, toolbarHeight}});
    if (phone) {
        v.merchant->setFrame({{10, 2}, {content.width / 2 - 80, 20}});
        v.total->setFrame({{10, 22}, {content.width / 2 - 80, 20}});
        double top = v.toolbar->frame().maxY();
        // For content of 568 by 320 this leaves a signing area of 568 by 276 below the toolbar.
        v.container->setFrame({{0, top}, {content.width, content.height - top}});
    } else {
        v.container->setFrame({{0, 0}, {content.width, content.height - padButtonArea}});
        v.total->setFrame({{20, content.height - padButtonArea + 15}, {content.width - 280, 40}});
        v.done->setFrame({{content.width - 240, content.height - padButtonArea + 10}, {220, 50}});
    }
    ui::Size area = v.container->bounds().size;

    // On a phone the link sits beside the card box, which covers the pad's top-left corner.
    double linkX = phone ? 2 * wrapperMargin + cardBoxTopWidth : wrapperMargin;
    // With an area 568 wide, a phone's link runs from 260 to 514, which is exactly where the clear
    // button begins (10 + 548 - 44).
    double linkEnd = area.width - wrapperMargin - (phone ? clearSize : 0);
    v.link->setFrame({{linkX, 0}, {linkEnd - linkX, linkHeight}});
    bool smallPhone = phone && ui::mainScreen().screenSize.height < 568;
    v.link->setContentEdgeInsets({0, smallPhone ? smallPhoneLinkInset : 0, 0, 0});
    v.close->setFrame({{area.width / 2 - 60, area.height - closeHeight}, {120, closeHeight}});
    // In the link style the text fills the area down to the close button: with a height of 276 the
    // button starts at 232, so the text gets 222 from y = 10. In the long style it has a fixed
    // height and the pad keeps the rest.
    double webHeight = style_ == ZUDLegalDisclaimerDisplayStyleLink
                           ? v.close->frame().y() - wrapperMargin
                           : (phone ? 90 : 160);
    v.webView->setFrame(
        {{wrapperMargin, wrapperMargin}, {area.width - 2 * wrapperMargin, webHeight}});

    // Top edge of the pad. A visible long text pushes it down, as does the link on a pad device;
    // on a phone the link lies over the pad and takes no room.
    double top = 0;
    if (!v.webView->isHidden()) {
        top = v.webView->frame().maxY();
    } else if (!phone && !v.link->isHidden()) {
        top = v.link->frame().maxY();
    }
    double m = wrapperMargin;
    // With the card box at the bottom its height replaces the margin, so a phone area 276 high and
    // no text above gives a pad 212 high instead of 266.
    double bottom = cardInfoDisplayAtBottom_ ? cardBoxHeight : m;
    v.wrapper->setFrame({{m, top}, {area.width - 2 * m, area.height - bottom - top}});
    ui::Size pad = v.wrapper->bounds().size;
    v.pad->setFrame({{0, 0}, pad});
    // Null once a watermark has taken its place.
    if (placeholder_) {
        placeholder_->setFrame({{0, pad.height / 2 - 20}, {pad.width, 40}});
    }
    v.clear->setFrame({{pad.width - clearSize, 0}, {clearSize, clearSize}});
    if (cobrandingWaterView_) {
        ui::Size image = cobrandingWaterView_->frame().size;
        // Keeps the image's own size and rounds the origin to whole points: a 101 wide image on a
        // 548 wide pad starts at 224, not 223.5.
        cobrandingWaterView_->setFrame({{std::round((pad.width - image.width) / 2),
                                         std::round((pad.height - image.height) / 2)},
                                        image});
    }

    if (cardInfoDisplayAtBottom_) {
        // For an area 568 wide the box spans 10 to 284 and the legal text 294 to 558, which leaves
        // the same margin of 10 on the right.
        v.cardBox->setFrame(
            {{m, area.height - cardBoxHeight}, {area.width / 2 - m, cardBoxHeight}});
        ui::Rect box = v.cardBox->frame();
        v.legalBottom->setFrame(
            {{box.maxX() + m, box.y()}, {area.width - box.maxX() - 2 * m, cardBoxHeight}});
    } else {
        v.cardBox->setFrame({{m, top}, {cardBoxTopWidth, cardBoxHeight}});
    }
    v.cardType->setFrame({{8, 8}, {48, 30}});
    // Widths follow the box, which is wider or narrower depending on its position. At 240 the
    // lines are 168 wide, and the holder ends at 208, 4 points before the mark at 212.
    v.cardLines->setFrame({{64, 4}, {v.cardBox->bounds().width() - 72, 36}});
    v.holder->setFrame({{64, 40}, {v.cardBox->bounds().width() - 96, 20}});
    v.signatureIcon->setFrame({{v.cardBox->bounds().width() - 28, 40}, {20, 20}});
    // Needs the frame of cardLines set just above, as it divides those bounds.
    layoutCardLines();
    if (style_ == ZUDLegalDisclaimerDisplayStyleLink) {
        // Without this the opened text would lie under the card box, the pad and the other views
        // added after it.
        v.container->bringSubviewToFront(v.webView.get());
    }
}

// An empty card line gives its room to the other (the first goes when both are empty).
void ZUDSignatureVC::layoutCardLines() {
    Views& v = *views_;
    ui::Rect lines = v.cardLines->bounds();
    bool firstEmpty = v.card1->text().empty();
    bool secondEmpty = v.card2->text().empty();
    // Both are shown again first, because an earlier pass may have hidden a line that has text by
    // now.
    v.card1->setHidden(false);
    v.card2->setHidden(false);
    if (firstEmpty || secondEmpty) {
        auto& gone = firstEmpty ? v.card1 : v.card2;
        auto& stays = firstEmpty ? v.card2 : v.card1;
        gone->setHidden(true);
        stays->setFrame(lines);
        return;
    }
    v.card1->setFrame({{0, 0}, {lines.width(), lines.height() / 2}});
    v.card2->setFrame({{0, lines.height() / 2}, {lines.width(), lines.height() / 2}});
}

// Co-branding watermark.

void ZUDSignatureVC::addCobrandingWatermarkIfNeeded() {
    long usage = style_ == ZUDLegalDisclaimerDisplayStyleLink          ? 4
                 : style_ == ZUDLegalDisclaimerDisplayStyleLongVisible ? 6
                                                                       : 3;
    std::optional<std::string> url = cobrandingURL_ ? cobrandingURL_(usage) : std::nullopt;
    if (!url || url->empty()) {
        addCobrandingImage(nullptr);
        return;
    }
    // A cached image is shown within this call, so on such a load the placeholder never appears on
    // screen.
    if (auto cached =
            resources().cachedImageForImageURLString(*url, false, ui::mainScreen().scale)) {
        addCobrandingImage(cached);
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Until the image arrives, an earlier watermark stays in place. The callback starts the step
    // again instead of using the image it receives, so the style and address in force by then
    // decide. A failed load gives no image and ends here.
    resources().loadImageForURLString(*url, [weak](const ui::Image::Ptr& image) {
        auto self = std::static_pointer_cast<ZUDSignatureVC>(weak.lock());
        if (self && image) {
            self->addCobrandingWatermarkIfNeeded();
        }
    });
}

// A watermark replaces the placeholder for the life of the screen.
void ZUDSignatureVC::addCobrandingImage(const ui::Image::Ptr& image) {
    // Any earlier watermark goes first, so there is at most one; a null image therefore just
    // removes it.
    if (cobrandingWaterView_) {
        cobrandingWaterView_->removeFromSuperview();
        cobrandingWaterView_.reset();
    }
    if (!image) {
        return;
    }
    auto watermark = ui::make<ui::ImageView>();
    watermark->setImage(image);
    watermark->setUserInteractionEnabled(false);
    // Only the size matters here: layout reads it back from the frame and centres the view.
    watermark->setFrame({{0, 0}, image->size()});
    // Index 0 puts it behind the pad, so the strokes are drawn over it.
    views_->wrapper->insertSubview(watermark, 0);
    cobrandingWaterView_ = watermark;
    if (placeholder_) {
        placeholder_->stopAnimation();
        placeholder_->removeFromSuperview();
        // From here on placeholder_ is null, and removing the watermark later does not bring the
        // label back.
        placeholder_.reset();
    }
    view().setNeedsLayout();
}

} // namespace payment
