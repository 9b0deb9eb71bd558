#pragma once

#include <functional>
#include <string>

// The page's requests to the printer chosen on the set-up screen: a receipt image, the cash
// drawer and the customer display. Called on the main thread; the port work runs on the printer
// job queue. The page hears nothing back; failures reach the merchant as alerts.
class PrinterRequests {
public:
    // Opens the printer set-up screen in place of a request when no printer is set up.
    using ShowSetUpScreen = std::function<void()>;

    static constexpr int64_t kImageWidth = 384;
    static constexpr uint32_t kPortTimeoutMillis = 10000;

    static void mpopImagePrintWithImgData(const std::string& imgData,
                                          const ShowSetUpScreen& showSetUpScreen);
    static void mpopCashopen(const ShowSetUpScreen& showSetUpScreen);
    // Queues showDisplayText with the stored port.
    static void mpopDisplayWithTexte(const std::string& text);
    // The display job itself: blocks the printer job queue while the display answers.
    static void showDisplayText(const std::string& text, const std::string& portName,
                                const std::string& portSettings);
};
