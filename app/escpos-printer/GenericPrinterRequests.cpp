/*
 * Turns the page's named messages into calls on the printer SDK, or into refusals. Both print
 * requests go through print, which runs the job at once or starts a scan and queues the job for
 * its deadline; the job then goes through printOnLink, which tests the link at that moment.
 * btprinterConnected_ decides which way print takes, and detectedPrinters_ holds the latest scan's
 * printers, which printSelect picks from by index. Scan callbacks and delayed jobs hold the object
 * weakly and do nothing once it is gone.
 */
#include "app/escpos-printer/GenericPrinterRequests.h"

#include "app/escpos-printer/ReceiptLength.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"

#include <cctype>
#include <charconv>

namespace {
constexpr size_t kDataUrlPrefixLength = 22;
constexpr const char* kUnreadablePicture =
    "The till page sent a receipt picture the till cannot read.";

bool isBase64Character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
}

// An optional sign and decimal digits, nothing else.
std::optional<long> decimalIndex(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars accepts a minus sign but no plus sign, so a plus is stepped over by hand.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    long value = 0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // All the text must be used up: "12a" stops before the "a" and gives none, as does a number
    // too large for long.
    if (begin == end || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}
} // namespace

std::shared_ptr<GenericPrinterRequests>
GenericPrinterRequests::create(std::shared_ptr<PrinterSDK> sdk, PageCall page, Refusal refuse) {
    return std::shared_ptr<GenericPrinterRequests>(
        new GenericPrinterRequests(std::move(sdk), std::move(page), std::move(refuse)));
}

void GenericPrinterRequests::refuse(const std::string& name, const std::string& why,
                                    const std::string& cashierReason) const {
    if (refuse_) {
        refuse_(name, why, cashierReason);
        return;
    }
    platform::log("the page's \"" + name + "\" request is refused: " + why);
}

void GenericPrinterRequests::printOnLink(const std::string& name,
                                         const std::function<void()>& job) {
    // The link is tested when the job runs, not when the request arrives, because a job that
    // waited for its deadline may find that no printer was connected in the meantime.
    if (!sdk_->hasLink()) {
        refuse(name, "no Bluetooth printer is connected", "No Bluetooth printer is connected.");
        return;
    }
    job();
}

platform::TimePoint GenericPrinterRequests::deadlineForArrivalNow() {
    return platform::mainQueue().clock().now() + kPrintDelay;
}

bool GenericPrinterRequests::handle(const std::string& name, const std::string& body,
                                    platform::TimePoint deadline) {
    if (name == "printImageKKMoon") {
        printImageKKMoon(body, deadline);
    } else if (name == "printHandler") {
        printHandler(body, deadline);
    } else if (name == "printSelect") {
        printSelect(body);
    } else {
        return false;
    }
    return true;
}

void GenericPrinterRequests::print(std::function<void(GenericPrinterRequests&)> job,
                                   platform::TimePoint deadline) {
    // The flag is set when a connection is asked for, not when it is complete, and nothing in this
    // class clears it. Later prints therefore skip the scan and rely on the link test in
    // printOnLink.
    if (btprinterConnected_) {
        job(*this);
        return;
    }
    connectFirstKKmoonPrinter();
    auto& queue = platform::mainQueue();
    // Time already spent since arrival counts towards the delay: a message handled 0.3 s after it
    // arrived waits 0.7 s more, and one handled after 1.4 s waits zero rather than a negative
    // time.
    auto delay = std::max(platform::Duration::zero(), deadline - queue.clock().now());
    queue.after(delay, [weak = weak_from_this(), job] {
        if (auto self = weak.lock()) {
            job(*self);
        }
    });
}

void GenericPrinterRequests::printHandler(const std::string& text, platform::TimePoint deadline) {
    print(
        [text](GenericPrinterRequests& self) {
            self.printOnLink("printHandler", [&] { self.sdk_->printText(text); });
        },
        deadline);
}

void GenericPrinterRequests::printImageKKMoon(const std::string& dataUrl,
                                              platform::TimePoint deadline) {
    print(
        [dataUrl](GenericPrinterRequests& self) {
            self.printOnLink("printImageKKMoon",
                             [&] { self.KKMoonImagePrintWithImgData(dataUrl); });
        },
        deadline);
}

void GenericPrinterRequests::KKMoonImagePrintWithImgData(const std::string& dataUrl) {
    auto unreadable = [&](const std::string& why) {
        refuse("printImageKKMoon", why, kUnreadablePicture);
    };
    // substr throws when its start lies beyond the end of the string, so the length is tested
    // first.
    if (dataUrl.size() < kDataUrlPrefixLength) {
        unreadable("the body holds no image");
        return;
    }
    std::string base64;
    // The prefix is skipped by length. Of the rest, line breaks and other characters outside the
    // Base64 alphabet are dropped before decoding.
    for (char c : dataUrl.substr(kDataUrlPrefixLength)) {
        if (isBase64Character(c)) {
            base64.push_back(c);
        }
    }
    auto png = platform::base64Decode(base64);
    if (!png) {
        unreadable("the image is not valid Base64");
        return;
    }
    auto image = ImageHelper::imageWithPngData(*png);
    int w = ImageHelper::width(image);
    int h = ImageHelper::height(image);
    // A failed PNG decode gives a null image, whose width and height read as 0. The test also
    // keeps the division by w below from dividing by zero.
    if (w == 0 || h == 0) {
        unreadable("the body is not an image");
        return;
    }
    // Height scales with the width: a 576 × 1200 picture becomes 1200 × 384 / 576 = 800 rows. The
    // product is formed in 64 bits because it could overflow an int. A 1000 × 2 picture comes to 0
    // rows, which resizeImageWithNewSize answers with null.
    int64_t rows = int64_t(h) * kImageWidth / w;
    // The length is judged from the computed row count, before any memory is spent on redrawing.
    auto tooLong = receiptTooLong(
        rows, longestReceiptMillimetres(platform::UserDefaults::standardUserDefaults()));
    if (tooLong) {
        refuse("printImageKKMoon", "the picture would take " + *tooLong,
               "The picture would take " + *tooLong + ".");
        return;
    }
    auto redrawn = ImageHelper::resizeImageWithNewSize(kImageWidth, static_cast<int>(rows), image);
    if (!redrawn) {
        unreadable("the image could not be redrawn");
        return;
    }
    sdk_->printImage(redrawn);
}

void GenericPrinterRequests::printSelect(const std::string& body) {
    if (body == "GETPRINTERS") {
        // The list and the counter both start from zero and grow together in reportFoundPrinter,
        // so the number the page receives is the printer's index in the list. The counter is
        // shared because the callback runs once per printer, after this method has returned or
        // during the scan call.
        detectedPrinters_.clear();
        auto counter = std::make_shared<int>(0);
        sdk_->scanPrintersWithCompletion([weak = weak_from_this(), counter](const auto& printer) {
            if (auto self = weak.lock()) {
                self->reportFoundPrinter(printer, *counter);
            }
        });
        return;
    }
    auto index = decimalIndex(body);
    // The sign is tested before the cast, since a negative number would turn into a huge size_t.
    if (!index || *index < 0 || static_cast<size_t>(*index) >= detectedPrinters_.size()) {
        refuse("printSelect",
               "no listed printer has the number " + platform::quotedForConsole(body),
               "The till page chose a Bluetooth printer that is not in the list.");
        return;
    }
    sdk_->connectBT(detectedPrinters_[static_cast<size_t>(*index)]);
    btprinterConnected_ = true;
}

void GenericPrinterRequests::connectFirstKKmoonPrinter() {
    detectedPrinters_.clear();
    sdk_->scanPrintersWithCompletion([weak = weak_from_this()](const auto& printer) {
        if (auto self = weak.lock()) {
            self->connectFirstFoundPrinter(printer);
        }
    });
}

void GenericPrinterRequests::connectFirstFoundPrinter(const std::shared_ptr<Printer>& printer) {
    const std::string name = printer->name().value_or("");
    platform::log("Bluetooth printer " + platform::quotedForConsole(name) + " found");
    detectedPrinters_.push_back(printer);
    if (!btprinterConnected_) {
        // Set before connecting, so further printers found by the same scan join the list without
        // a second connection.
        btprinterConnected_ = true;
        platform::log("connecting to Bluetooth printer " + platform::quotedForConsole(name));
        sdk_->connectBT(printer);
    }
}

void GenericPrinterRequests::reportFoundPrinter(const std::shared_ptr<Printer>& printer,
                                                int& counter) {
    detectedPrinters_.push_back(printer);
    // A printer that advertises no name is still offered, with an empty one.
    const std::string name = printer->name().value_or("");
    platform::log("Bluetooth printer " + platform::quotedForConsole(name) +
                  " offered to the page as number " + std::to_string(counter));
    page_("addPrinter", {std::to_string(counter), name});
    ++counter;
}
