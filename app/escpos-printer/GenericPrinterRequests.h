#pragma once

#include "app/escpos-printer/PrinterSDK.h"
#include "platform/dispatch/Clock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The page's requests to the generic ESC/POS printer: "printSelect" lists the printers in range
// into the page or connects the one the page picked, "printHandler" prints text and
// "printImageKKMoon" an image. Before any printer is connected a print connects the first
// printer a scan finds and runs at its deadline, 1.0 s after the message arrived. Main queue
// only.
class GenericPrinterRequests : public std::enable_shared_from_this<GenericPrinterRequests> {
public:
    // Calls a page function with its arguments; the caller writes each as a string literal.
    using PageCall =
        std::function<void(const std::string& function, const std::vector<std::string>& args)>;
    // Tells of a request not carried out: `why` for the console, `cashierReason` in plain words.
    using Refusal = std::function<void(const std::string& name, const std::string& why,
                                       const std::string& cashierReason)>;
    static constexpr platform::Duration kPrintDelay = std::chrono::seconds(1);
    static constexpr int kImageWidth = 384;

    // Without `refuse`, refusals reach the console only.
    static std::shared_ptr<GenericPrinterRequests> create(std::shared_ptr<PrinterSDK> sdk,
                                                          PageCall page, Refusal refuse = {});

    // The deadline of a message arriving now, on the main queue's clock.
    static platform::TimePoint deadlineForArrivalNow();
    // Runs the request when `name` is one of the three; false for any other name.
    bool handle(const std::string& name, const std::string& body, platform::TimePoint deadline);

    void printHandler(const std::string& text, platform::TimePoint deadline);
    void printImageKKMoon(const std::string& dataUrl, platform::TimePoint deadline);
    void printSelect(const std::string& body);
    void KKMoonImagePrintWithImgData(const std::string& dataUrl);
    void connectFirstKKmoonPrinter();

    const std::vector<std::shared_ptr<Printer>>& detectedPrinters() const {
        return detectedPrinters_;
    }
    bool btprinterConnected() const { return btprinterConnected_; }

private:
    GenericPrinterRequests(std::shared_ptr<PrinterSDK> sdk, PageCall page, Refusal refuse)
        : sdk_(std::move(sdk)), page_(std::move(page)), refuse_(std::move(refuse)) {}
    void refuse(const std::string& name, const std::string& why,
                const std::string& cashierReason) const;
    // Prints `job` when a printer is connected by now; else refuses the request `name`.
    void printOnLink(const std::string& name, const std::function<void()>& job);
    // Prints at once when a printer was connected, else connects the first one found and
    // prints at the deadline.
    void print(std::function<void(GenericPrinterRequests&)> job, platform::TimePoint deadline);
    void connectFirstFoundPrinter(const std::shared_ptr<Printer>& printer);
    void reportFoundPrinter(const std::shared_ptr<Printer>& printer, int& counter);

    std::shared_ptr<PrinterSDK> sdk_;
    PageCall page_;
    Refusal refuse_;
    std::vector<std::shared_ptr<Printer>> detectedPrinters_;
    bool btprinterConnected_ = false;
};
