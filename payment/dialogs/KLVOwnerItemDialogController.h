#pragma once

#include "payment/dialogs/KLVDialogController.h"
#include "payment/model/KLVJSSignupOwnerScreen.h"

#include <memory>

namespace payment {

// One owner's form, opened from the owner list; it keeps its answers in the owner's dictionary.
class KLVOwnerItemDialogController : public KLVDialogController {
public:
    static constexpr const char* kControllerName = "KLVOwnerItemDialogController";

    explicit KLVOwnerItemDialogController(QRootElement::Ptr root);
    // Lets sub-forms that name this class be shown by it.
    static void install();

    std::shared_ptr<KLVJSSignupOwnerScreen> ownerScreen() const;

    void internalHandleButton(QElement& element) override;
    void viewWillDisappear(bool animated) override;
};

} // namespace payment
