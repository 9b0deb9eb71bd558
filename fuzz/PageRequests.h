#pragma once

#include "app/DisplayFunctions.h"
#include "app/PageImage.h"
#include "app/PrinterRequests.h"
#include "app/ViewController.h"
#include "app/escpos-printer/GenericPrinterRequests.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "printer-extension/PortavoExt.h"

#include <memory>

namespace fuzz {

// The till page's view controller with its devices left out: each request runs the app's own
// reader of the message body (the image decoders, the display's text encoding, the generic
// printer's text and index readers) and stops where a device would be reached. The generic
// printer kit is real and hears a simulated radio with no printer, so it writes nothing.
class PageRequests : public ViewController {
public:
    static PageRequests& shared() {
        static std::shared_ptr<PageRequests> requests(new PageRequests());
        return *requests;
    }

    void mpopImagePrintWithImgData(const std::string& imgData) override {
        auto image = PageImage::decodeDataURL(imgData);
        if (!image) {
            return;
        }
        // The rows are decoded as they are read: read them all, as a print would.
        auto rows = PageImage::resizeImageWithImage(**image, PrinterRequests::kImageWidth);
        int64_t read = 0;
        while (rows && read < rows->height() && rows->nextRow()) {
            ++read;
        }
    }
    void mpopDisplayWithTexte(const std::string& text) override {
        DisplayFunctions::appendDisplayText(text, *display_);
        display_->passThroughCommands();
    }
    void printImageKKMoon(const std::string& imgData, platform::TimePoint) override {
        generic_->KKMoonImagePrintWithImgData(imgData);
    }
    void printHandler(const std::string& text, platform::TimePoint) override {
        sdk_->printText(text);
    }
    void printSelect(const std::string& choice) override {
        // The list request starts a radio scan: no body is read.
        if (choice != "GETPRINTERS") {
            generic_->printSelect(choice);
        }
    }
    void mpopConnect() override {}
    void mpopCashopen() override {}
    void iRateApp() override {}
    void playSound() override {}
    void barcoderead(const nlohmann::json&) override {}

private:
    PageRequests() {
        radio_->useForNewCentrals();
        sdk_ = PrinterSDK::create(
            PrinterManager::create(BluetoothCentralHelper::create(platform::mainQueue(), center_),
                                   center_),
            center_);
        generic_ = GenericPrinterRequests::create(sdk_, nullptr);
        display_ = PortavoExt::createDisplayCommandBuilder(1);
        loop_.runPending();
    }

    platform::HeadlessLoop loop_;
    platform::NotificationCenter center_;
    std::shared_ptr<platform::bluetooth::SimulatedRadio> radio_ =
        platform::bluetooth::SimulatedRadio::create();
    std::shared_ptr<PrinterSDK> sdk_;
    std::shared_ptr<GenericPrinterRequests> generic_;
    std::shared_ptr<ISDCBBuilder> display_;
};

} // namespace fuzz
