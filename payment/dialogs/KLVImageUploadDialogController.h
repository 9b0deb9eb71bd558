#pragma once

#include "payment/dialogs/KLVDialogController.h"
#include "payment/dialogs/QImageElementDelegate.h"

#include <memory>

namespace payment {

// A form of picture fields: each picked picture is uploaded at once, and its field shows the
// upload's progress and outcome. The text the back end answers for a stored picture becomes the
// field's value, so it goes out with the form.
class KLVImageUploadDialogController : public KLVDialogController, public QImageElementDelegate {
public:
    using KLVDialogController::KLVDialogController;
    static std::shared_ptr<KLVImageUploadDialogController>
    dialogControllerWithScreen(const std::shared_ptr<KLVJSSignupScreen>& screen,
                               std::weak_ptr<KLVDialogStepController> stepController);

    void imageElementDidPickImage(QImageElement& element,
                                  const platform::ui::Image::Ptr& image) override;

protected:
    void allElementIterator(const QElement::Ptr& element) override;

private:
    void handleUploadAnswer(QImageElement& element, bool success,
                            const std::optional<platform::Error>& error,
                            const std::optional<std::string>& answer);
};

} // namespace payment
