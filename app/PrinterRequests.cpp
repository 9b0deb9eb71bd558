#include "app/PrinterRequests.h"

#include "app/AppDelegate.h"
#include "app/CashDrawerFunctions.h"
#include "app/Communication.h"
#include "app/DisplayFunctions.h"
#include "app/GlobalQueueManager.h"
#include "app/MerchantAlert.h"
#include "app/PageImage.h"
#include "app/PortOpenFailure.h"
#include "app/PrinterFunctions.h"
#include "platform/foundation/Log.h"
#include "printer-extension/PortavoExt.h"

namespace {

constexpr int64_t kDrawerChannel = 0;
constexpr int64_t kDisplayInternational = 1;
constexpr int64_t kDisplayCodePage = 6;
constexpr int64_t kDisplayModel = 1;

bool printerIsSetUp() {
    return !AppDelegate::shared().modelName().value_or("").empty();
}

PortavoExtEmulation storedEmulation() {
    return PortavoExtEmulation(AppDelegate::shared().emulation().value_or(0));
}

// A failed job is shown to the merchant; success stays quiet.
void reportOutcome(bool success, const std::string& title, const std::string& message) {
    if (!success) {
        showMerchantAlert(title, message);
    }
}

// One checked send of the bytes to the stored printer, on the printer job queue. A port that
// did not open offers Retry, which sends the same bytes to the printer set up by then.
void queueCheckedSend(platform::Bytes commands) {
    const AppDelegate& settings = AppDelegate::shared();
    GlobalQueueManager::serialQueue().async([commands = std::move(commands),
                                             portName = settings.portName(),
                                             portSettings = settings.portSettings()] {
        Communication::sendCommandsChecked(
            commands, portName, portSettings, PrinterRequests::kPortTimeoutMillis,
            [&](bool success, const std::string& title, const std::string& message) {
                if (!success && title == kFailToOpenPort) {
                    showPortOpenFailure(portName.value_or(""),
                                        [commands] { queueCheckedSend(commands); });
                    return;
                }
                reportOutcome(success, title, message);
            });
    });
}

platform::Bytes displayBytes(const std::string& text) {
    auto builder = PortavoExt::createDisplayCommandBuilder(kDisplayModel);
    builder->appendClearScreen();
    DisplayFunctions::appendDisplayCharacterSet(*builder, kDisplayInternational, kDisplayCodePage);
    DisplayFunctions::appendDisplayText(text, *builder);
    return builder->passThroughCommands();
}

} // namespace

void PrinterRequests::mpopImagePrintWithImgData(const std::string& imgData,
                                                const ShowSetUpScreen& showSetUpScreen) {
    if (!printerIsSetUp()) {
        showSetUpScreen();
        return;
    }
    auto image = PageImage::decodeDataURL(imgData);
    if (!image) {
        platform::log("Image print: nothing sent: " + image.error().description);
        return;
    }
    auto receipt = PageImage::resizeImageWithImage(**image, kImageWidth);
    if (!receipt) {
        platform::log("Image print: nothing sent: the image cannot be redrawn 384 pixels wide");
        return;
    }
    platform::Bytes commands =
        PrinterFunctions::makeImagePrintCommands(storedEmulation(), *receipt);
    if ((*image)->failed()) {
        platform::log("Image print: nothing sent: the image data breaks off");
        return;
    }
    queueCheckedSend(std::move(commands));
}

void PrinterRequests::mpopCashopen(const ShowSetUpScreen& showSetUpScreen) {
    if (!printerIsSetUp()) {
        showSetUpScreen();
        return;
    }
    queueCheckedSend(
        CashDrawerFunctions::makeDrawerOpenCommands(storedEmulation(), kDrawerChannel));
}

void PrinterRequests::mpopDisplayWithTexte(const std::string& text) {
    const AppDelegate& settings = AppDelegate::shared();
    GlobalQueueManager::serialQueue().async([text, portName = settings.portName().value_or(""),
                                             portSettings = settings.portSettings().value_or("")] {
        showDisplayText(text, portName, portSettings);
    });
}

void PrinterRequests::showDisplayText(const std::string& text, const std::string& portName,
                                      const std::string& portSettings) {
    platform::Bytes bytes = displayBytes(text);
    auto port = printerport::SMPort::getPort(portName, portSettings, kPortTimeoutMillis);
    if (!port) {
        showPortOpenFailure(portName, [text] { PrinterRequests::mpopDisplayWithTexte(text); });
        return;
    }
    Communication::settleBluetoothPort(portName);
    auto parser = PortavoExt::createDisplayConnectParser(kDisplayModel);
    Communication::runConnectParser(
        *parser, port, [&](bool success, const std::string&, const std::string&) {
            if (!success) {
                showMerchantAlert("Failure", "Printer Impossible.");
            } else if (!parser->connect()) {
                showMerchantAlert("Failure", "Display Disconnect.");
            } else {
                Communication::sendCommandsUnchecked(bytes, port, reportOutcome);
            }
        });
    printerport::SMPort::releasePort(port);
}
