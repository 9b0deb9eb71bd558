#pragma once

#include "payment/model/Value.h"
#include "platform/ui/Image.h"

namespace payment {

class ZUDSignatureVC;

// Who hears the signature screen's decisions: the payment step controller in a server-driven
// checkout, the card reader screen on its swipe path.
class ZUDSignatureVCDelegate {
public:
    virtual ~ZUDSignatureVCDelegate() = default;
    // The customer confirmed: the signature record and, when one was asked for, the image.
    virtual void signatureVCDidTapPay(ZUDSignatureVC& vc, const void* sender, const Json& signature,
                                      const platform::ui::Image::Ptr& image) = 0;
    virtual void signatureVCDidTapCancel(ZUDSignatureVC& vc, const void* sender) = 0;
    // Whether the confirmation carries an image of the signature; none answers no.
    virtual bool signatureVCShouldIncludeSignatureImage(ZUDSignatureVC&) { return false; }
};

} // namespace payment
