/*
 * Builds printer bytes for each kind of content and sends them over one of two links. Print calls
 * turn their input into pieces, and send() checks once that a link exists before passing the
 * pieces to writeData(), which picks the socket if there is one and the Bluetooth manager
 * otherwise. The socket pointer and the TCP state therefore steer every print, and the socket
 * callbacks and disconnect() keep them current. Changes of the TCP link are announced through the
 * notification center under the same names the Bluetooth manager declares.
 */
#include "app/escpos-printer/PrinterSDK.h"

#include "app/escpos-printer/EscPosCommands.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <strings.h>
#include <thread>

using platform::Bytes;

namespace {
// Separates the greeting of the test page from its body.
constexpr auto kTestPagePause = std::chrono::milliseconds(50);

// The locale's language in the form the test page asks about ("zh_CN.UTF-8" → "zh-Hans-CN").
std::string localeLanguage() {
    // The first variable that is set and not empty wins, so LANGUAGE overrides LC_ALL, which
    // overrides LANG.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            std::string first(value);
            // LANGUAGE may hold a list in order of preference: "zh_CN:en" is cut to "zh_CN", which
            // then becomes "zh-Hans-CN". Without a colon, find gives npos and the whole value is
            // kept. Other locales pass through unchanged, such as "en_US.UTF-8".
            first = first.substr(0, first.find(':'));
            return first.starts_with("zh_CN") ? "zh-Hans-CN" : first;
        }
    }
    // With no variable set the language is empty, which chineseTestPage() treats as not Chinese.
    return {};
}
} // namespace

std::shared_ptr<PrinterSDK> PrinterSDK::defaultPrinterSDK() {
    static std::mutex mutex;
    static std::shared_ptr<PrinterSDK> shared;
    // Held across the test and the creation, so two threads making the first call cannot build two
    // instances.
    std::lock_guard lock(mutex);
    if (!shared) {
        shared =
            create(PrinterManager::sharedInstance(), platform::NotificationCenter::defaultCenter());
    }
    return shared;
}

std::shared_ptr<PrinterSDK> PrinterSDK::create(std::shared_ptr<PrinterManager> manager,
                                               platform::NotificationCenter& center) {
    // Plain new is needed because make_shared cannot reach the private constructor.
    std::shared_ptr<PrinterSDK> sdk(new PrinterSDK(std::move(manager), center));
    // Has to follow the line above: the handlers capture weak_from_this(), which would be empty,
    // and so never call back, if this ran in the constructor.
    sdk->subscribe();
    return sdk;
}

PrinterSDK::PrinterSDK(std::shared_ptr<PrinterManager> manager,
                       platform::NotificationCenter& center)
    : manager_(std::move(manager)), center_(center) {}

PrinterSDK::~PrinterSDK() {
    // The center is held by reference and used here, so it must still exist when the last owner
    // lets go.
    for (auto id : observers_) {
        center_.removeObserver(id);
    }
}

void PrinterSDK::subscribe() {
    // Registers one member function for one notification and keeps the id for the destructor. The
    // observer holds only a weak pointer, so a registration does not keep the SDK alive.
    auto on = [this](const char* name, void (PrinterSDK::*handler)(const platform::Notification&)) {
        observers_.push_back(center_.addObserver(
            name, [weak = weak_from_this(), handler](const platform::Notification& n) {
                if (auto self = weak.lock()) {
                    ((*self).*handler)(n);
                }
            }));
    };
    on(BluetoothCentralHelper::kPoweredOnNotification,
       &PrinterSDK::handleToothBluePoweredOnNotification);
    on(BluetoothCentralHelper::kPoweredOffNotification,
       &PrinterSDK::handleToothBluePoweredOffNotification);
}

// Once a socket exists it alone gives the answer. A closed or failed TCP link reports false even
// while a Bluetooth printer is connected, until disconnect() drops the socket.
bool PrinterSDK::hasLink() const {
    if (socket_) {
        return tcp_ == TcpLink::Connecting || tcp_ == TcpLink::Connected;
    }
    return manager_->isConnected();
}

void PrinterSDK::send(const std::vector<Bytes>& pieces, const std::string& what) {
    // Checked once for the whole job, not for each piece. A link lost partway does not stop the
    // loop, and the results of the later writes are not looked at.
    if (!hasLink()) {
        platform::log(what + " not printed: no printer is connected");
        return;
    }
    for (const auto& piece : pieces) {
        writeData(piece);
    }
}

// Public, and without the hasLink() test that send() makes. The choice of link matches hasLink():
// any socket, even a closed one, takes precedence over Bluetooth.
void PrinterSDK::writeData(const Bytes& data) {
    if (socket_) {
        socket_->writeData(data, std::nullopt, 0);
        return;
    }
    manager_->writeData(data);
}

void PrinterSDK::printText(const std::string& text) {
    send(escpos::textPieces(text), "text");
}

void PrinterSDK::printTextImage(const std::string& text) {
    // The text is drawn for half the print width, 192 at the default 384, and printImage then
    // scales the result up to the full width.
    printImage(ImageHelper::imageWithText(text, printWidth_ / 2));
    // Sent as a job of its own, so it goes out even when printImage has refused the image.
    send({escpos::kLineFeed}, "line feed");
}

void PrinterSDK::sendHex(const std::string& hex) {
    send({escpos::hexBytes(hex)}, "hex data");
}

void PrinterSDK::printCodeBar(const std::string& data, int32_t type) {
    send(escpos::barcodePieces(data, type), "barcode");
}

void PrinterSDK::printQrCode(const std::string& text) {
    send(escpos::qrCodePieces(text), "QR code");
}

void PrinterSDK::printImage(const ImageHelper::Image& image) {
    int w = ImageHelper::width(image);
    int h = ImageHelper::height(image);
    // Also keeps the division by w below from dividing by zero.
    if (w == 0 || h == 0) {
        platform::log("image not printed: there is no image");
        return;
    }
    // Multiplies before dividing, in 64 bits, to keep the proportions without overflow: a 192 x 2
    // image at width 384 gives 2 * 384 / 192 = 4 rows, where dividing first would give 0.
    long long scaledHeight = static_cast<long long>(h) * printWidth_ / w;
    // A very flat image can round down to no rows, as 1000 x 1 does at width 384 (384 / 1000 = 0).
    // That, and a height too large for int, takes the same refusal as a failed resize.
    auto scaled = scaledHeight > 0 && scaledHeight <= INT_MAX
                      ? ImageHelper::resizeImageWithNewSize(printWidth_,
                                                            static_cast<int>(scaledHeight), image)
                      : nullptr;
    if (!scaled) {
        platform::log("image not printed: it cannot be scaled to the print width");
        return;
    }
    std::vector<Bytes> pieces = {escpos::kLineFeed};
    // Each dot row becomes a raster command of its own, so a picture of 4 rows makes 7 pieces with
    // the two line feeds and the final feed.
    for (const auto& row : ImageHelper::monochromeRows(scaled)) {
        pieces.push_back(escpos::rasterRow(row));
    }
    pieces.push_back(escpos::kLineFeed);
    pieces.push_back(escpos::kFeed40);
    send(pieces, "image");
}

void PrinterSDK::cutPaper() {
    send({escpos::kCut}, "cut");
}

void PrinterSDK::beep() {
    send({escpos::kBeep}, "beep");
}

void PrinterSDK::openCasher() {
    send({escpos::kDrawerPulse}, "drawer pulse");
}

void PrinterSDK::setFontSizeMultiple(long multiple) {
    send({escpos::fontSizeMultiple(multiple)}, "character size");
}

void PrinterSDK::selfTest() {
    send({escpos::kSelfTest}, "self test");
}

// A language set by the caller wins over the locale. The comparison ignores case but needs the
// full tag, so "zh-hans-cn" matches and "zh-Hans" does not.
bool PrinterSDK::chineseTestPage() const {
    std::string language = preferredLanguage_.empty() ? localeLanguage() : preferredLanguage_;
    return strcasecmp(language.c_str(), "zh-Hans-CN") == 0;
}

void PrinterSDK::printTestPaper() {
    bool chinese = chineseTestPage();
    send(escpos::testPageGreeting(chinese), "test page");
    // Blocks the calling thread, and does so even with no printer, in which case each of the two
    // sends logs its own line.
    std::this_thread::sleep_for(kTestPagePause);
    send(escpos::testPageBody(chinese), "test page");
}

void PrinterSDK::scanPrintersWithCompletion(ScanBlock completion) {
    scanBlock_ = std::move(completion);
    // The block is looked up again for each printer found, so setScanBlock() takes effect during a
    // running scan and an empty block silences it.
    manager_->scanPedometersWithCompletion([weak = weak_from_this()](const auto& peripheral) {
        auto self = weak.lock();
        if (self && self->scanBlock_) {
            self->scanBlock_(std::make_shared<Printer>(peripheral));
        }
    });
}

void PrinterSDK::stopScanPrinters() {
    manager_->stopScanPedometers();
}

void PrinterSDK::connectBT(const std::shared_ptr<Printer>& printer) {
    // The printer is dereferenced unchecked, so it must not be null. With an empty completion,
    // this call itself posts nothing.
    manager_->connectToPeripheral(printer->peripheral(), {});
}

bool PrinterSDK::connectIP(const std::string& address) {
    // Replaces any earlier socket. Callbacks from the old one no longer match socket_ and so
    // cannot change the state of the new link.
    socket_ = platform::TcpSocket::create(weak_from_this(), platform::mainQueue());
    socket_->disconnect();
    auto started = socket_->connectToHost(address, kPrinterPort);
    if (!started) {
        platform::log("cannot connect to the printer at " + platform::escapedForConsole(address) +
                      ":" + std::to_string(kPrinterPort) + ": " +
                      platform::escapedForConsole(started.error().description));
        // The failed socket stays in socket_, so hasLink() answers false until another connectIP()
        // starts or disconnect() clears it.
        tcp_ = TcpLink::Closed;
        return false;
    }
    tcp_ = TcpLink::Connecting;
    return true;
}

// Ends both links if both exist. The Bluetooth notification waits for the manager's completion,
// while the TCP one is posted before this returns, so a caller with both links can see two.
void PrinterSDK::disconnect() {
    if (auto peripheral = manager_->connectedPeripheral()) {
        manager_->disconnectToPeripheral(peripheral, [weak = weak_from_this()](const auto&) {
            if (auto self = weak.lock()) {
                self->stopScanPrinters();
                self->center_.post(PrinterManager::kPrinterDisconnectedNotification);
            }
        });
    }
    if (socket_) {
        socket_->disconnect();
        // A later callback from this socket then fails the identity check in socketDidDisconnect,
        // which is why the notification is posted here.
        socket_.reset();
        tcp_ = TcpLink::None;
        center_.post(PrinterManager::kPrinterDisconnectedNotification);
    }
}

// Reconnects the peripheral the manager still has stored. With none stored, as before the first
// connection, nothing happens.
void PrinterSDK::handleToothBluePoweredOnNotification(const platform::Notification&) {
    if (auto peripheral = manager_->connectedPeripheral()) {
        manager_->connectToPeripheral(peripheral, [weak = weak_from_this()](const auto&) {
            if (auto self = weak.lock()) {
                self->center_.post(PrinterManager::kPrinterConnectedNotification);
            }
        });
    }
}

// No state to change here, since hasLink() asks the manager afresh on each call.
void PrinterSDK::handleToothBluePoweredOffNotification(const platform::Notification&) {}

void PrinterSDK::socketDidConnectToHost(platform::TcpSocket& socket, const std::string& host,
                                        uint16_t port) {
    // A socket that connectIP() has replaced or disconnect() has dropped may still report; its
    // news must not mark the current link as connected.
    if (&socket != socket_.get()) {
        return;
    }
    tcp_ = TcpLink::Connected;
    platform::log("connected to the printer at " + host + ":" + std::to_string(port));
    center_.post(PrinterManager::kPrinterConnectedNotification);
}

void PrinterSDK::socketDidWriteDataWithTag(platform::TcpSocket&, long) {
    platform::log("data sent to the network printer");
}

void PrinterSDK::socketDidReadData(platform::TcpSocket&, const Bytes&, long) {
    platform::log("the network printer answered");
}

void PrinterSDK::socketDidDisconnect(platform::TcpSocket& socket,
                                     const std::optional<platform::Error>&) {
    if (&socket != socket_.get()) {
        return;
    }
    // The socket is kept, so prints are refused and not redirected to Bluetooth.
    tcp_ = TcpLink::Closed;
    platform::log("the network printer disconnected");
    center_.post(PrinterManager::kPrinterDisconnectedNotification);
}
