#include "payment/screens/tests/support/CardReaderStepController.h"

#include "platform/ui/PanGesture.h"

namespace payment::test {

void CardReaderStepController::handleDirective(
    const std::shared_ptr<KLVJSSignupDirective>& directive, const void*) {
    directives.push_back(directive ? directive->action().value_or("") : "");
    auto container = navController.lock();
    if (!container || directives.back() != "dismiss") {
        return;
    }
    container->paymentDialogStepControllerWillHandleDismissAction(*this, false);
    if (handler_) {
        handler_(true, std::nullopt, std::nullopt);
    }
    dismissed = true;
    container->paymentDialogStepControllerDidHandleDismissAction(*this, false);
}

platform::ui::View& StandInSignatureScreen::pad() {
    view();
    return *pad_;
}
platform::ui::Button& StandInSignatureScreen::payButton() {
    view();
    return *pay_;
}
platform::ui::Button& StandInSignatureScreen::cancelButton() {
    view();
    return *cancel_;
}

void StandInSignatureScreen::loadView() {
    ViewController::loadView();
    view().setBackgroundColor(platform::ui::Color::white(1));
    pad_ = platform::ui::make<platform::ui::View>();
    pad_->setBackgroundColor(platform::ui::Color::white(0.9));
    auto pan = std::make_shared<platform::ui::PanGesture>(
        [this](platform::ui::GestureRecognizer& recognizer) {
            auto p = recognizer.locationIn(pad_.get());
            signature_ += std::to_string(static_cast<int>(p.x)) + "," +
                          std::to_string(static_cast<int>(p.y)) + ";";
        });
    pad_->addGestureRecognizer(pan);
    pay_ = platform::ui::make<platform::ui::Button>();
    pay_->setTitle(std::string("Pay"));
    pay_->addAction(platform::ui::ControlEvent::TouchUpInside, [this](auto&) {
        auto delegate = delegate_.lock();
        if (delegate && !signature_.empty()) {
            delegate->signatureScreenDidTapPay(*this, signature_, nullptr);
        }
    });
    cancel_ = platform::ui::make<platform::ui::Button>();
    cancel_->setTitle(std::string("Cancel"));
    cancel_->addAction(platform::ui::ControlEvent::TouchUpInside, [this](auto&) {
        if (auto delegate = delegate_.lock()) {
            delegate->signatureScreenDidTapCancel(*this);
        }
    });
    for (auto& part : std::initializer_list<platform::ui::View::Ptr>{pad_, pay_, cancel_}) {
        view().addSubview(part);
    }
}

void StandInSignatureScreen::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    auto b = view().bounds();
    pad_->setFrame({10, 80, b.width() - 20, b.height() / 2});
    cancel_->setFrame({10, b.height() - 60, b.width() / 2 - 15, 50});
    pay_->setFrame({b.width() / 2 + 5, b.height() - 60, b.width() / 2 - 15, 50});
}

} // namespace payment::test
