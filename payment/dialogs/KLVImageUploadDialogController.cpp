#include "payment/dialogs/KLVImageUploadDialogController.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/dialogs/KLVDialogStepController.h"
#include "payment/dialogs/QImageElement.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/foundation/Bundle.h"

namespace payment {

namespace ui = platform::ui;

namespace {

ui::Image::Ptr appImage(const std::string& name) {
    return kelvoSharedImageNamed(name, &platform::Bundle::mainBundle());
}

bool isInvalidParameter(const std::optional<platform::Error>& error) {
    auto invalid = cashierWebService::invalidParameterError();
    return error && error->is(invalid.domain, invalid.code);
}

} // namespace

std::shared_ptr<KLVImageUploadDialogController>
KLVImageUploadDialogController::dialogControllerWithScreen(
    const std::shared_ptr<KLVJSSignupScreen>& screen, std::weak_ptr<KLVDialogStepController> step) {
    QImageElement::install();
    return std::make_shared<KLVImageUploadDialogController>(screen, std::move(step));
}

void KLVImageUploadDialogController::allElementIterator(const QElement::Ptr& element) {
    KLVDialogController::allElementIterator(element);
    if (auto image = std::dynamic_pointer_cast<QImageElement>(element)) {
        // A picture field's record carries no validation, which reads as optional; a field
        // that is only ever valid without a picture would let validated buttons send the form
        // with no upload, or after a refused one.
        image->setIsOptional(false);
        image->setImageElementDelegate(
            std::static_pointer_cast<KLVImageUploadDialogController>(shared_from_this()));
    }
}

void KLVImageUploadDialogController::imageElementDidPickImage(QImageElement& element,
                                                              const ui::Image::Ptr& image) {
    element.setStatusImage(nullptr, true, std::nullopt);
    element.setDidFinishUpload(false);
    auto step = stepController();
    auto field = std::dynamic_pointer_cast<KLVJSSignupTableSectionGenericField>(element.object());
    auto* service = step ? step->services().webService : nullptr;
    auto& webService = service ? *service : NRVCashierWebService::defaultService();
    auto session = step && step->currentStep() ? step->currentStep()->sessionId() : std::nullopt;
    auto held = std::static_pointer_cast<QImageElement>(element.shared_from_this());
    auto self = std::static_pointer_cast<KLVImageUploadDialogController>(shared_from_this());
    unsigned long pick = element.pickNumber();
    webService.uploadIdImage(image, field ? field->id() : std::nullopt, session,
                             [held, self, pick](bool success,
                                                const std::optional<platform::Error>& error,
                                                std::optional<std::string> answer) {
                                 // Only the latest pick's answer counts: an older upload finishing
                                 // late must not overwrite the picture the merchant chose after it.
                                 if (held->pickNumber() == pick) {
                                     self->handleUploadAnswer(*held, success, error, answer);
                                 }
                             });
}

void KLVImageUploadDialogController::handleUploadAnswer(QImageElement& element, bool success,
                                                        const std::optional<platform::Error>& error,
                                                        const std::optional<std::string>& answer) {
    auto field = std::dynamic_pointer_cast<KLVJSSignupTableSectionGenericField>(element.object());
    auto placeholder = field ? field->placeHolderText() : std::nullopt;
    auto step = stepController();
    if (!success && isInvalidParameter(error)) {
        // Nothing was sent: the picture could not be encoded, so what the field held before
        // the pick (picture, upload and value) is still true.
        element.restore(element.stateBeforeLatestPick());
    } else if (success) {
        element.setDidFinishUpload(true);
        element.setStatusImage(appImage("checkmark-highlight"), false, placeholder);
        element.setUploadedText(answer);
    } else {
        element.setDidFinishUpload(false);
        element.setStatusImage(appImage("notificationbar-icon-declined"), false, placeholder);
        element.setUploadedText(std::nullopt);
    }
    if (!success && step) {
        step->handleError(error.value_or(cashierWebService::defaultError()));
    }
    entryElementDidChange(&element);
}

} // namespace payment
