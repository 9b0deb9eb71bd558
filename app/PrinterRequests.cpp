/*
 * Turns the page's three requests into bytes and sends them to the stored printer. The receipt and
 * the drawer build their bytes on the calling thread and share queueCheckedSend; the display job
 * opens the port itself, because it must ask whether a display is attached before it sends. Port
 * name and settings are copied from AppDelegate when a job is queued, so a printer chosen later
 * does not change a job already waiting. Failures past that point are logged and shown through
 * reportOutcome or reportPortNotOpened.
 */
#include "app/PrinterRequests.h"

#include "app/AppDelegate.h"
#include "app/CashDrawerFunctions.h"
#include "app/Communication.h"
#include "app/DisplayFunctions.h"
#include "app/GlobalQueueManager.h"
#include "app/MerchantAlert.h"
#include "app/PageImage.h"
#include "app/PageRequestRefusal.h"
#include "app/PortOpenFailure.h"
#include "app/PrinterFunctions.h"
#include "app/PrinterJobLines.h"
#include "app/escpos-printer/ReceiptLength.h"
#include "platform/foundation/Log.h"
#include "printer-extension/PortavoExt.h"

namespace {

constexpr int64_t kDrawerChannel = 0;
constexpr int64_t kDisplayInternational = 1;
constexpr int64_t kDisplayCodePage = 6;
// Given to both the command builder and the connect parser, so the text and the check for an
// attached display are for the same model.
constexpr int64_t kDisplayModel = 1;

// A missing and an empty model name both count as no printer.
bool printerIsSetUp() {
    return !AppDelegate::shared().modelName().value_or("").empty();
}

PortavoExtEmulation storedEmulation() {
    return PortavoExtEmulation(AppDelegate::shared().emulation().value_or(0));
}

// Every job's end reaches the console; a failed one is also shown to the merchant.
void reportOutcome(PrinterJob job, const std::string& portName, bool success,
                   const std::string& title, const std::string& message) {
    platform::log(printerJobLine(job, portName, success, message));
    if (!success) {
        showMerchantAlert(title, message);
    }
}

// `retry` may run long after the failed job has ended, so it must own everything it captures.
void reportPortNotOpened(PrinterJob job, const std::string& portName, std::function<void()> retry) {
    platform::log(printerJobLine(job, portName, false, "the port did not open"));
    showPortOpenFailure(portName, std::move(retry));
}

// One checked send of the bytes to the stored printer, on the printer job queue. A port that
// did not open offers Retry, which sends the same bytes to the printer set up by then.
void queueCheckedSend(platform::Bytes commands, PrinterJob job) {
    const AppDelegate& settings = AppDelegate::shared();
    GlobalQueueManager::serialQueue().async([commands = std::move(commands), job,
                                             portName = settings.portName(),
                                             portSettings = settings.portSettings()] {
        // The callback takes the job's captures by reference, so it must run before
        // sendCommandsChecked returns.
        Communication::sendCommandsChecked(
            commands, portName, portSettings, PrinterRequests::kPortTimeoutMillis,
            [&](bool success, const std::string& title, const std::string& message) {
                // The title is what tells a closed port from other failures; those get a plain
                // alert without Retry.
                if (!success && title == kFailToOpenPort) {
                    // The bytes are copied into the retry, as this job's own copy is gone by the
                    // time the merchant answers.
                    reportPortNotOpened(job, portName.value_or(""),
                                        [commands, job] { queueCheckedSend(commands, job); });
                    return;
                }
                reportOutcome(job, portName.value_or(""), success, title, message);
            });
    });
}

// A picture the printer cannot be given: nothing is printed, and the cashier hears of it.
void refuseReceipt(const std::string& why) {
    refusePageRequest("iOsmPopImagePrint", why,
                      "The till page sent a receipt picture the till cannot read.");
}

// The screen is cleared first so no earlier text remains, and the character set goes ahead of the
// text it applies to.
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
        refuseReceipt("the picture cannot be read: " + image.error().description);
        return;
    }
    // Told from the header alone, before a row is read.
    auto height = PageImage::scaledHeight(**image, kImageWidth);
    // When no height can be worked out the length check is skipped, and the redraw below decides
    // whether the picture can be used.
    auto tooLong =
        height ? receiptTooLong(*height, longestReceiptMillimetres(
                                             platform::UserDefaults::standardUserDefaults()))
               : std::nullopt;
    if (tooLong) {
        refusePageRequest("iOsmPopImagePrint", "the picture would take " + *tooLong,
                          "The picture would take " + *tooLong + ".");
        return;
    }
    auto receipt = PageImage::resizeImageWithImage(**image, kImageWidth);
    if (!receipt) {
        refuseReceipt("the picture cannot be redrawn 384 pixels wide");
        return;
    }
    platform::Bytes commands =
        PrinterFunctions::makeImagePrintCommands(storedEmulation(), *receipt);
    // Rows are read while the commands are built, so a picture that stops partway is known only
    // now. Its bytes are dropped before anything is queued, and no partial receipt is printed.
    if ((*image)->failed()) {
        refuseReceipt("the picture's image data breaks off");
        return;
    }
    queueCheckedSend(std::move(commands), PrinterJob::receipt);
}

void PrinterRequests::mpopCashopen(const ShowSetUpScreen& showSetUpScreen) {
    if (!printerIsSetUp()) {
        showSetUpScreen();
        return;
    }
    queueCheckedSend(CashDrawerFunctions::makeDrawerOpenCommands(storedEmulation(), kDrawerChannel),
                     PrinterJob::cashDrawer);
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
    // Nothing was opened on this path, so there is nothing to release. Every path below ends at
    // releasePort.
    if (!port) {
        // Retry goes back through mpopDisplayWithTexte, which queues the port work again instead
        // of doing it on the main queue, and reads the stored port afresh.
        reportPortNotOpened(PrinterJob::customerDisplay, portName,
                            [text] { PrinterRequests::mpopDisplayWithTexte(text); });
        return;
    }
    Communication::settleBluetoothPort(portName);
    auto parser = PortavoExt::createDisplayConnectParser(kDisplayModel);
    // Two answers are told apart: without success the printer itself could not be asked, while
    // success with connect() false means it answered that no display is attached. Text is sent
    // only after both pass. The callback uses local variables by reference, so it must finish
    // before the port is released.
    Communication::runConnectParser(
        *parser, port, [&](bool success, const std::string&, const std::string&) {
            if (!success) {
                reportOutcome(PrinterJob::customerDisplay, portName, false, "Failure",
                              "Printer Impossible.");
            } else if (!parser->connect()) {
                reportOutcome(PrinterJob::customerDisplay, portName, false, "Failure",
                              "Display Disconnect.");
            } else {
                Communication::sendCommandsUnchecked(
                    bytes, port,
                    [&](bool sent, const std::string& title, const std::string& message) {
                        reportOutcome(PrinterJob::customerDisplay, portName, sent, title, message);
                    });
            }
        });
    printerport::SMPort::releasePort(port);
}
