#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

#include <optional>
#include <string>

namespace payment {

// The mandate text a direct-debit signature screen shows behind its link.
inline constexpr const char* kKLVSignatureLegalDisclaimerELV =
    "Hiermit erteile ich die Ermächtigung zum Lastschrifteinzug.";

// How the signature screen shows its legal text: 0 a card signature, 1 the long direct-debit
// mandate always visible, 2 the mandate behind a link.
inline long signatureLegalDisclaimerStyleForScreenType(long signatureScreenType) {
    switch (signatureScreenType) {
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

// What the card reader screen puts on the signature screen of a card payment.
struct KLVSignatureScreenContent {
    long legalDisclaimerDisplayStyle = 0;
    platform::ui::Image::Ptr cardIconImage;
    bool cardInfoDisplayAtBottom = true;
    // The masked card number (for direct debit only its last six characters).
    std::string textCardLabel1;
    std::string textCardHolder;
    std::string textLegalDisclaimerBottom;
    std::string textTopLabelTotal;
    std::string textTopLabelMerchantName;
    // Direct debit only.
    std::optional<std::string> textMerchantAddressELV;
    std::optional<std::string> titleTopDisclaimerButton;
};

// Hears the customer's answer on the signature screen, on the main queue.
class KLVSignatureScreenDelegate {
public:
    virtual ~KLVSignatureScreenDelegate() = default;
    // `signature` is the drawn signature as the back end takes it.
    virtual void signatureScreenDidTapPay(platform::ui::ViewController& screen,
                                          const std::string& signature,
                                          const platform::ui::Image::Ptr& image) = 0;
    virtual void signatureScreenDidTapCancel(platform::ui::ViewController& screen) = 0;
};

} // namespace payment
