#pragma once

#include "app/BarCodeInterface.h"
#include "platform/camera/CaptureSession.h"
#include "platform/camera/MetadataOutputDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

// The full-screen camera screen that reads one EAN-8, EAN-13 or PDF417 code, tells its delegate
// the code's text once, and closes itself. Without a camera it says so and reports nothing.
class ScannerViewController : public platform::ui::ViewController,
                              public platform::MetadataOutputDelegate {
public:
    static std::shared_ptr<ScannerViewController> make();

    const std::shared_ptr<platform::CaptureSession>& captureSession() const {
        return captureSession_;
    }
    // The live picture.
    platform::ui::ImageView* previewLayer() const { return previewLayer_.get(); }
    std::shared_ptr<BarCodeInterface> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BarCodeInterface> delegate) { delegate_ = std::move(delegate); }
    bool hasRead() const { return hasRead_; }
    const std::string& lastRead() const { return lastRead_; }

    // The way out while no code is in view: closes the screen without reporting anything.
    platform::ui::Button* cancelButton() const { return cancelButton_.get(); }
    void cancel();
    // Escape does what Cancel does.
    bool pressKey(platform::ui::Key key) override;

    void loadView() override;
    void viewDidLoad() override;
    // The picture fills the screen; Cancel sits at its bottom middle, whatever the window's size.
    void layoutScreen();
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    unsigned supportedInterfaceOrientations() const override {
        return platform::ui::OrientationPortrait;
    }

    void failed();
    void captureOutputDidOutputMetadataObjects(
        platform::MetadataOutput& output,
        const std::vector<platform::MetadataObject>& objects) override;
    void foundWithCode(const std::string& code);

private:
    ScannerViewController() = default;
    bool buildSession();
    void addCancelButton();
    void showPreviewFrame(const platform::VideoFrame& frame);

    std::shared_ptr<platform::CaptureSession> captureSession_;
    std::shared_ptr<platform::ui::ImageView> previewLayer_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
    std::weak_ptr<BarCodeInterface> delegate_;
    bool hasRead_ = false;
    std::string lastRead_;
};
