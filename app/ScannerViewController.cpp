#include "app/ScannerViewController.h"

#include "platform/camera/SystemSoundPlayer.h"
#include "platform/camera/VideoDevices.h"
#include "platform/camera/VideoFrameSurface.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"

using namespace platform::ui;

std::shared_ptr<ScannerViewController> ScannerViewController::make() {
    return std::shared_ptr<ScannerViewController>(new ScannerViewController());
}

void ScannerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view().setBackgroundColor(Color::black());
    captureSession_ = std::make_shared<platform::CaptureSession>();
    if (!buildSession()) {
        failed();
        return;
    }
    auto started = captureSession_->start();
    if (!started) {
        platform::log("Scanner: the camera did not start: " + started.error().description);
        failed();
    }
}

bool ScannerViewController::buildSession() {
    auto device = platform::defaultVideoDevice();
    if (!device || !captureSession_->canAddInput(*device)) {
        return false;
    }
    captureSession_->addInput(*device);
    auto output = std::make_shared<platform::MetadataOutput>();
    if (!captureSession_->canAddOutput(output)) {
        return false;
    }
    captureSession_->addOutput(output);
    auto self = std::dynamic_pointer_cast<ScannerViewController>(shared_from_this());
    output->setDelegate(std::weak_ptr<platform::MetadataOutputDelegate>(self),
                        platform::mainQueue());
    output->setMetadataTypes(
        {platform::CodeType::EAN8, platform::CodeType::EAN13, platform::CodeType::PDF417});
    previewLayer_ = platform::ui::make<ImageView>();
    previewLayer_->setFrame(view().bounds());
    previewLayer_->setContentMode(ContentMode::ScaleAspectFill);
    view().addSubview(previewLayer_);
    std::weak_ptr<ScannerViewController> weak = self;
    captureSession_->setPreviewHandler(platform::mainQueue(),
                                       [weak](const platform::VideoFrame& frame) {
                                           if (auto scanner = weak.lock()) {
                                               scanner->showPreviewFrame(frame);
                                           }
                                       });
    return true;
}

void ScannerViewController::showPreviewFrame(const platform::VideoFrame& frame) {
    auto surface = platform::surfaceFromFrame(frame);
    if (surface && previewLayer_) {
        previewLayer_->setImage(std::make_shared<Image>(surface.release(), 1.0));
    }
}

void ScannerViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (captureSession_ && !captureSession_->isRunning()) {
        (void)captureSession_->start();
    }
}

void ScannerViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (captureSession_ && captureSession_->isRunning()) {
        captureSession_->stop();
    }
}

void ScannerViewController::failed() {
    auto alert = AlertController::alertControllerWithTitle(
        "Scanning not supported", "Your device does not support scanning a code from an item. "
                                  "Please use a device with a camera.");
    // The screen has no close control of its own: leaving the alert leaves the scanner too.
    std::weak_ptr<ViewController> weak = shared_from_this();
    alert->addAction(AlertAction::actionWithTitle("OK", AlertActionStyle::Default, [weak](auto&) {
        if (auto scanner = weak.lock()) {
            scanner->dismiss(true);
        }
    }));
    present(alert, true);
    captureSession_.reset();
}

void ScannerViewController::captureOutputDidOutputMetadataObjects(
    platform::MetadataOutput&, const std::vector<platform::MetadataObject>& objects) {
    if (captureSession_) {
        captureSession_->stop();
    }
    // A code without text closes the screen like an empty detection, so the merchant is never
    // left on a frozen picture.
    if (!objects.empty() && objects.front().text) {
        platform::systemSoundPlayer()->playSystemSound(platform::SystemSound::vibration);
        foundWithCode(*objects.front().text);
    }
    dismiss(true);
}

void ScannerViewController::foundWithCode(const std::string& code) {
    platform::log(code);
    if (code == lastRead_) {
        return;
    }
    lastRead_ = code;
    hasRead_ = true;
    platform::log("Barcode sent :  value=" + code);
    if (auto target = delegate_.lock()) {
        target->doneBarcodeWithSender(code);
    }
}
