#pragma once

#include "app/escpos-printer/ImageHelper.h"
#include "app/escpos-printer/Printer.h"
#include "app/escpos-printer/PrinterManager.h"
#include "platform/net/TcpSocket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The generic ESC/POS printer kit: turns text, images, barcodes, QR codes and control requests
// into printer bytes and writes them over TCP (after connectIP) or the Bluetooth LE link. Used
// on the main queue.
class PrinterSDK : public platform::TcpSocketDelegate,
                   public std::enable_shared_from_this<PrinterSDK> {
public:
    using ScanBlock = std::function<void(const std::shared_ptr<Printer>&)>;
    static constexpr uint16_t kPrinterPort = 9100;
    static constexpr int kDefaultPrintWidth = 384;

    static std::shared_ptr<PrinterSDK> defaultPrinterSDK();
    static std::shared_ptr<PrinterSDK> create(std::shared_ptr<PrinterManager> manager,
                                              platform::NotificationCenter& center);
    ~PrinterSDK() override;
    PrinterSDK(const PrinterSDK&) = delete;
    PrinterSDK& operator=(const PrinterSDK&) = delete;

    int printWidth() const { return printWidth_; }
    void setPrintWidth(int width) { printWidth_ = width; }
    // The user's first preferred language, as "zh-Hans-CN"; read from the locale by default.
    void setPreferredLanguage(std::string language) { preferredLanguage_ = std::move(language); }

    void printText(const std::string& text);
    void printTextImage(const std::string& text);
    void sendHex(const std::string& hex);
    void printCodeBar(const std::string& data, int32_t type);
    void printQrCode(const std::string& text);
    void printImage(const ImageHelper::Image& image);
    void cutPaper();
    void beep();
    void openCasher();
    void setFontSizeMultiple(long multiple);
    void printTestPaper();
    void selfTest();
    void writeData(const platform::Bytes& data);

    // Links.
    void scanPrintersWithCompletion(ScanBlock completion);
    void stopScanPrinters();
    // True when the attempt was started; the outcome arrives as a notification.
    bool connectIP(const std::string& address);
    void connectBT(const std::shared_ptr<Printer>& printer);
    void disconnect();
    // Whether a printer is connected, or a TCP connection to one under way.
    bool hasLink() const;
    const ScanBlock& scanBlock() const { return scanBlock_; }
    void setScanBlock(ScanBlock block) { scanBlock_ = std::move(block); }
    const std::shared_ptr<platform::TcpSocket>& socket() const { return socket_; }

    void handleToothBluePoweredOnNotification(const platform::Notification& n);
    void handleToothBluePoweredOffNotification(const platform::Notification& n);

    void socketDidConnectToHost(platform::TcpSocket&, const std::string& host,
                                uint16_t port) override;
    void socketDidWriteDataWithTag(platform::TcpSocket&, long tag) override;
    void socketDidReadData(platform::TcpSocket&, const platform::Bytes& data, long tag) override;
    void socketDidDisconnect(platform::TcpSocket&,
                             const std::optional<platform::Error>& error) override;

private:
    enum class TcpLink { None, Connecting, Connected, Closed };
    PrinterSDK(std::shared_ptr<PrinterManager> manager, platform::NotificationCenter& center);
    void subscribe();
    // Writes each piece; with no printer to take them, says so and writes nothing.
    void send(const std::vector<platform::Bytes>& pieces, const std::string& what);
    bool chineseTestPage() const;

    std::shared_ptr<PrinterManager> manager_;
    platform::NotificationCenter& center_;
    std::vector<platform::NotificationCenter::ObserverId> observers_;
    std::shared_ptr<platform::TcpSocket> socket_;
    TcpLink tcp_ = TcpLink::None;
    int printWidth_ = kDefaultPrintWidth;
    ScanBlock scanBlock_;
    std::string preferredLanguage_;
};
