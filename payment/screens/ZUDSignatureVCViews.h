/*
 * Holds the signature screen's view pointers in one struct, together with the text lookup its
 * set-up uses. buildViews fills every field before the struct is stored, so code that has a Views
 * can use them without null checks.
 */
#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/screens/ZUDSignatureLinkButton.h"
#include "payment/screens/ZUDSignatureRecordingView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"

#include "payment/screens/ZUDSignatureVC.h"

#include <memory>

namespace payment {

// The package text for `key` (the key itself when missing).
inline std::string signatureText(const std::string& key) {
    return KLVSharedLocalizedString(key);
}

// The signature screen's view tree, as its layout file would give it.
struct ZUDSignatureVC::Views {
    std::shared_ptr<platform::ui::View> mainContent;
    std::shared_ptr<platform::ui::View> toolbar;
    std::shared_ptr<platform::ui::Button> toolbarCheckout;
    std::shared_ptr<platform::ui::Label> merchant;
    std::shared_ptr<platform::ui::Label> status;
    std::shared_ptr<platform::ui::Label> total;
    std::shared_ptr<platform::ui::View> container;
    // Bordered white box that moves as one: pad, placeholder, watermark and clear button are
    // placed in its coordinates.
    std::shared_ptr<platform::ui::View> wrapper;
    std::shared_ptr<ZUDSignatureRecordingView> pad;
    std::shared_ptr<platform::ui::View> cardBox;
    std::shared_ptr<platform::ui::ImageView> cardType;
    // Room shared by card1 and card2; either gets all of it when the other is empty.
    std::shared_ptr<platform::ui::View> cardLines;
    std::shared_ptr<platform::ui::Label> card1;
    std::shared_ptr<platform::ui::Label> card2;
    std::shared_ptr<platform::ui::Label> holder;
    // A label rather than an image: it shows a multiplication sign beside the holder's name.
    std::shared_ptr<platform::ui::Label> signatureIcon;
    std::shared_ptr<platform::ui::Label> legalBottom;
    std::shared_ptr<platform::ui::WebView> webView;
    std::shared_ptr<ZUDSignatureLinkButton> link;
    std::shared_ptr<platform::ui::Button> close;
    std::shared_ptr<KLVButton> done;
    std::shared_ptr<platform::ui::Button> clear;
};

} // namespace payment
