/*
 * Declares the screen that takes a customer's signature, from the values its creator stores to the
 * views that show them. Values set before the view loads wait in optional fields; viewDidLoad then
 * runs the set-up steps that copy them into the view tree, and store() re-runs a single step for a
 * value that arrives later. The controller is also the delegate of its signature pad, so stroke
 * events come back to it through the signatureRecordingView methods. The delegate and the checkout
 * step are held weakly, so neither is kept alive by the screen.
 */
#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/NRVUIElements/NRVAnimatingLabel.h"
#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"
#include "payment/screens/KLVViewController.h"
#include "payment/screens/ZUDSignatureLegalText.h"
#include "payment/screens/ZUDSignatureRecordingView.h"
#include "payment/screens/ZUDSignatureVCDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace payment {

class ZUDResourceManager;

// How the legal text of a signature shows: a short line under the card, a long mandate always
// above the pad, or a long mandate behind a link.
enum ZUDLegalDisclaimerDisplayStyle : long {
    ZUDLegalDisclaimerDisplayStyleCard = 0,
    ZUDLegalDisclaimerDisplayStyleLongVisible = 1,
    ZUDLegalDisclaimerDisplayStyleLink = 2,
};

// The screen on which the customer signs for a card payment: payee and amount, the card, the
// legal text the signature stands for, and the signature pad; confirming hands the signature
// record to the delegate.
class ZUDSignatureVC : public KLVViewController,
                       public KLVPaymentNavigationSubViewControllerProtocol,
                       public ZUDSignatureRecordingViewDelegate {
public:
    // Width of the card box while it lies over the pad. On a phone it also fixes where the legal
    // link starts: two margins of 10 plus 240 gives x = 260.
    static constexpr double cardBoxTopWidth = 240;
    // Left inset of the link's content, applied only on phones whose screen height is below 568.
    static constexpr double smallPhoneLinkInset = 100;
    static constexpr double toggleSeconds = 0.5;

    // The merchant's account details' co-branding logo address for a usage (3 signature,
    // 4 direct-debit, 6 long direct-debit); the logged-in merchant's unless set.
    using CobrandingURLSource = std::function<std::optional<std::string>(long usage)>;

    // The object must be owned by a shared_ptr before its view loads, because loading calls
    // shared_from_this for the pad's delegate and weak_from_this for the button actions.
    ZUDSignatureVC();

    static std::shared_ptr<ZUDSignatureVC> signatureVC();
    static std::shared_ptr<ZUDSignatureVC>
    dialogControllerWithScreen(const std::shared_ptr<KLVJSSignupScreen>& screen,
                               const std::shared_ptr<KLVCheckoutStepController>& step);
    static long legalDisclaimerStyleForSignatureScreentype(long type);
    static std::string legalDisclaimerELV();

    // Held weakly: the caller must keep the delegate alive for as long as it wants to hear from
    // the screen.
    void setDelegate(std::weak_ptr<ZUDSignatureVCDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // Null once the step has been destroyed, so check the result before each use.
    std::shared_ptr<KLVCheckoutStepController> stepController() const {
        return stepController_.lock();
    }
    long legalDisclaimerDisplayStyle() const { return style_; }
    void setLegalDisclaimerDisplayStyle(long style);
    bool cardInfoDisplayAtBottom() const { return cardInfoDisplayAtBottom_; }
    void setCardInfoDisplayAtBottom(bool bottom);
    // Counts only in the link style; the display-state step ignores it for the other two styles.
    bool displaysFullscreenLegalDisclaimer() const { return displaysFullscreen_; }

    void setTextTopLabelMerchantName(std::optional<std::string> text);
    void setTextTopLabelTotal(std::optional<std::string> text);
    const std::optional<std::string>& textTopLabelTotal() const { return textTotal_; }
    void setTextCardHolder(std::optional<std::string> text);
    void setTextCardLabel1(std::optional<std::string> text);
    void setTextCardLabel2(std::optional<std::string> text);
    void setCardIconImage(platform::ui::Image::Ptr image);
    void setCardIconImageURL(std::optional<std::string> url);
    void setTextLegalDisclaimerBottom(std::optional<std::string> text);
    void setTitleTopDisclaimerButton(std::optional<std::string> text);
    void setServerProvidedHtmlStringLongLegalDisclaimer(std::optional<std::string> html);
    void setTextMerchantAddressELV(std::optional<std::string> text);
    void setServerProvidedTitleDoneButton(std::optional<std::string> title);
    // Null while no watermark is shown, which includes the time its image is still loading.
    const std::shared_ptr<platform::ui::ImageView>& cobrandingWaterView() const {
        return cobrandingWaterView_;
    }
    // Where the logo and watermark come from; the process's image cache unless set.
    void setResourceManager(ZUDResourceManager* manager) { resourceManager_ = manager; }
    // Only stores the source. It is asked while the view loads, so set it before anything touches
    // a view accessor.
    void setCobrandingURLSource(CobrandingURLSource source) { cobrandingURL_ = std::move(source); }

    // The screen's views.
    platform::ui::View& mainContentView();
    // The accessors that return references load the view on first use, so calling one early runs
    // viewDidLoad with whatever values are stored by then.
    ZUDSignatureRecordingView& signatureRecordingView();
    platform::ui::View& signaturWrapperView();
    // Does not load the view. Null before loading and again once a watermark has replaced the
    // label, so callers must check it.
    NRVAnimatingLabel* signaturePlaceholderLabel() { return placeholder_.get(); }
    platform::ui::View& cardInfoContainerView();
    platform::ui::ImageView& cardTypeImageView();
    platform::ui::Label& cardLabel1();
    platform::ui::Label& cardLabel2();
    platform::ui::Label& cardLabelHolder();
    platform::ui::Label& titleLabelMerchant();
    platform::ui::Label& titleLabelStatus();
    platform::ui::Label& titleLabelTotal();
    platform::ui::Label& legalDisclaimerLabelBottom();
    platform::ui::WebView& legalDislaimerWebView();
    // The page engine showing the long text, made through the shared web view factory.
    const std::shared_ptr<platform::WebView>& legalTextPage() const { return legalPage_; }
    platform::ui::Button& legalDisclaimerButton();
    platform::ui::Button& legalDisclaimerCloseButton();
    KLVButton& doneButton();
    platform::ui::View& iPhoneToolbar();
    platform::ui::Button& iPhoneBarButtonCheckout();
    platform::ui::Button& buttonClearSignature();
    bool isNextButtonEnabled() const { return nextEnabled_; }

    // Actions.
    void done(const void* sender);
    void clearSignature(const void* sender);
    void cancel(const void* sender);
    void dismissSignatureViewController(const void* sender) { cancel(sender); }
    // Both the link and the close button lead here, so it has to work in either direction.
    void toggleFullscreenLegalDisclaimer(const void* sender);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    bool prefersStatusBarHidden() const override;

    KLVPaymentNavigationController* paymentNavigationController() const override;
    std::optional<std::string> paymentNavigationControllerStringForTransactionSummaryLabelRight(
        KLVPaymentNavigationController&) override;

    void signatureRecordingViewDidBeginFirstStroke(ZUDSignatureRecordingView&) override;
    void signatureRecordingViewDidEndStroke(ZUDSignatureRecordingView&, size_t n) override;
    void signatureRecordingViewSignatureDidTurnInvalid(ZUDSignatureRecordingView&) override;
    void signatureRecordingViewDidClearInvalid(ZUDSignatureRecordingView&) override;

private:
    // Only declared here; the shared_ptr member can hold an incomplete type, which keeps the view
    // tree's layout out of this header.
    struct Views;

    void buildViews();
    void styleViews();
    void setNextButtonEnabled(bool enabled);
    void showPlaceholder();
    void setupLegalDisclaimer();
    void setupLegalDisclaimerDisplayState();
    void setupLegalDisclaimerButtonTitle();
    void setupMerchantDetails();
    void setupTopLabelMerchantName();
    void loadLongLegalText();
    void setupTransactionDetails();
    void setupCustomerDetails();
    void setupCardDetails();
    void addCobrandingWatermarkIfNeeded();
    void addCobrandingImage(const platform::ui::Image::Ptr& image);
    void layoutCardLines();
    // True as soon as buildViews has stored the tree, which is before viewDidLoad has styled or
    // filled it.
    bool viewsReady() const { return views_ != nullptr; }
    // The view tree, loading it first when needed.
    Views& loaded();
    // Stores a creator's value and, once the views exist, re-runs the set-up step it feeds.
    template <typename T> void store(T& field, T value, void (ZUDSignatureVC::*step)()) {
        // The field is assigned first because the step reads it back from there. Without views
        // nothing more is needed, as viewDidLoad runs the set-up steps later.
        field = std::move(value);
        if (viewsReady()) {
            (this->*step)();
        }
    }
    ZUDResourceManager& resources() const;

    std::weak_ptr<ZUDSignatureVCDelegate> delegate_;
    std::weak_ptr<KLVCheckoutStepController> stepController_;
    // Decides which legal views show, whether the long text is loaded at all, and which usage the
    // co-branding source is asked for.
    long style_ = ZUDLegalDisclaimerDisplayStyleCard;
    bool cardInfoDisplayAtBottom_ = false;
    bool displaysFullscreen_ = false;
    bool nextEnabled_ = false;
    std::optional<std::string> textMerchant_;
    std::optional<std::string> textTotal_;
    std::optional<std::string> textHolder_;
    std::optional<std::string> textCard1_;
    std::optional<std::string> textCard2_;
    platform::ui::Image::Ptr cardIcon_;
    std::optional<std::string> cardIconURL_;
    std::optional<std::string> textLegalBottom_;
    std::optional<std::string> titleDisclaimerButton_;
    // Wins over the built-in mandate when present, even if empty; merchantAddressELV_ goes only
    // into the built-in one.
    std::optional<std::string> longLegalHTML_;
    std::optional<std::string> merchantAddressELV_;
    std::optional<std::string> titleDoneButton_;
    std::shared_ptr<platform::ui::ImageView> cobrandingWaterView_;
    // Kept outside Views because it can go away while the rest of the tree stays.
    std::shared_ptr<NRVAnimatingLabel> placeholder_;
    // Not owned: whoever sets it must keep it alive while the screen may still ask for images.
    ZUDResourceManager* resourceManager_ = nullptr;
    CobrandingURLSource cobrandingURL_;
    // Null until buildViews has finished the whole tree.
    std::shared_ptr<Views> views_;
    // Can stay null after loading if no page could be made; the code that loads text checks for
    // that.
    std::shared_ptr<platform::WebView> legalPage_;
    std::shared_ptr<ZUDSignatureLegalTextPolicy> legalPolicy_ =
        std::make_shared<ZUDSignatureLegalTextPolicy>();
};

} // namespace payment
