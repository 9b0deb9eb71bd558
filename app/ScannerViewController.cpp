/*
 * Runs the camera from the moment the view loads until a code is read, the screen is cancelled or
 * it disappears. Detections and preview frames both arrive on the main queue, so the members need
 * no lock. A detection stops the session, passes its text through foundWithCode to the delegate
 * and dismisses the screen. If the session cannot be built or started, failed() shows an alert and
 * drops it, and later methods therefore check captureSession_ for null.
 */
#include "app/ScannerViewController.h"

#include "platform/camera/SystemSoundPlayer.h"
#include "platform/camera/VideoDevices.h"
#include "platform/camera/VideoFrameSurface.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"
#include "platform/ui/AlertController.h"

using namespace platform::ui;

namespace {

// Hands each layout pass to the controller, so the picture and the button follow the window's
// size.
class ScannerScreenView : public View {
public:
    void layoutSubviews() override {
        if (auto* scanner = dynamic_cast<ScannerViewController*>(viewController())) {
            scanner->layoutScreen();
        }
    }
};

} // namespace

std::shared_ptr<ScannerViewController> ScannerViewController::make() {
    return std::shared_ptr<ScannerViewController>(new ScannerViewController());
}

void ScannerViewController::loadView() {
    setView(platform::ui::make<ScannerScreenView>());
}

void ScannerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view().setBackgroundColor(Color::black());
    captureSession_ = std::make_shared<platform::CaptureSession>();
    bool built = buildSession();
    // Added after the preview so that it lies on top of it, and also when building failed.
    addCancelButton();
    if (!built) {
        failed();
        return;
    }
    auto started = captureSession_->start();
    if (!started) {
        platform::log("the scanner's camera did not start: " + started.error().description);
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
    // The output and the preview handler get weak references: the screen owns the session, and a
    // strong reference back would keep both alive after closing.
    auto self = std::dynamic_pointer_cast<ScannerViewController>(shared_from_this());
    output->setDelegate(std::weak_ptr<platform::MetadataOutputDelegate>(self),
                        platform::mainQueue());
    output->setMetadataTypes(
        {platform::CodeType::EAN8, platform::CodeType::EAN13, platform::CodeType::PDF417});
    previewLayer_ = platform::ui::make<ImageView>();
    // A first frame only; layoutScreen sets it again at each layout.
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

void ScannerViewController::addCancelButton() {
    cancelButton_ = Button::withType(ButtonType::System);
    cancelButton_->setTitle("Cancel");
    cancelButton_->setTitleColor(Color::whiteColor());
    cancelButton_->setBackgroundColor(Color::black().withAlpha(0.6));
    cancelButton_->layer().setCornerRadius(8);
    std::weak_ptr<ViewController> weak = shared_from_this();
    cancelButton_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto scanner = std::static_pointer_cast<ScannerViewController>(weak.lock())) {
            scanner->cancel();
        }
    });
    view().addSubview(cancelButton_);
}

void ScannerViewController::layoutScreen() {
    Rect bounds = view().bounds();
    if (previewLayer_) {
        previewLayer_->setFrame(bounds);
    }
    if (cancelButton_) {
        // A 120 by 44 button, centred with 32 points below it: in bounds of 800 by 600 it starts
        // at x 340 and y 524, and ends at 568.
        cancelButton_->setFrame({bounds.width() / 2 - 60, bounds.height() - 76, 120, 44});
    }
}

void ScannerViewController::cancel() {
    if (captureSession_ && captureSession_->isRunning()) {
        captureSession_->stop();
    }
    dismiss(true);
}

bool ScannerViewController::pressKey(Key key) {
    if (key == Key::Escape) {
        cancel();
        return true;
    }
    return ViewController::pressKey(key);
}

void ScannerViewController::showPreviewFrame(const platform::VideoFrame& frame) {
    auto surface = platform::surfaceFromFrame(frame);
    if (surface && previewLayer_) {
        previewLayer_->setImage(std::make_shared<Image>(surface.release(), 1.0));
    }
}

void ScannerViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // viewDidLoad has normally started the session already, so this serves a screen that comes
    // back after viewWillDisappear stopped it.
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
    // Without a camera there is nothing to wait for: leaving the alert leaves the scanner too.
    std::weak_ptr<ViewController> weak = shared_from_this();
    alert->addAction(AlertAction::actionWithTitle("OK", AlertActionStyle::Default, [weak](auto&) {
        if (auto scanner = weak.lock()) {
            scanner->dismiss(true);
        }
    }));
    present(alert, true);
    // With the session gone, viewWillAppear does not try to start the camera again behind the
    // alert.
    captureSession_.reset();
}

void ScannerViewController::captureOutputDidOutputMetadataObjects(
    platform::MetadataOutput&, const std::vector<platform::MetadataObject>& objects) {
    // Stopped before anything else, so the camera does not go on detecting while the code is
    // handled and the screen closes.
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
    // A detection may already be waiting on the main queue when the session stops; the same code
    // arriving again is logged and not passed on.
    if (code == lastRead_) {
        platform::log("the scanner read barcode " + platform::quotedForConsole(code) +
                      " again; it is sent once");
        return;
    }
    platform::log("the scanner read barcode " + platform::quotedForConsole(code));
    // Recorded before the delegate is told, so the guard above already holds during that call. If
    // the delegate is gone, the code is still logged and kept.
    lastRead_ = code;
    hasRead_ = true;
    if (auto target = delegate_.lock()) {
        target->doneBarcodeWithSender(code);
    }
}
