/*
 * Sends receipts and status codes to the cloud receipt service as JSON posts, and builds the
 * address under which a receipt can be seen. An upload first checks the registration, then makes a
 * receipt id, sends the content under that id and returns the address computed from the same id,
 * without waiting for the reply. How the request ended reaches the caller only through the
 * completion.
 */
#include "printer-extension/cloud/SMCSAllReceipts.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Base64.h"
#include "printer-extension/cloud/CloudServicesSettings.h"
#include "printer-extension/cloud/Identification.h"
#include "printer-extension/cloud/SMCloudServices.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

constexpr int64_t onyxPrntl = 7;
constexpr int64_t onyxPrnt = 1;

// The code -1 in the error is the same number the completion gets as its status.
platform::Error refusal(const std::string& operation) {
    platform::Error error(CloudServicesSettings::current().domainPrefix + ".smcloudservices", -1,
                          operation + " failed.");
    error.userInfo["NSLocalizedFailureReason"] = "isRegistered is NO.";
    return error;
}

// Refuses at once, on the caller's thread, when the device is not registered.
bool refusedUnregistered(const std::string& operation, const SMCSAllReceipts::Completion& done) {
    if (SMCloudServices::isRegistered()) {
        return false;
    }
    if (done) {
        done(-1, refusal(operation));
    }
    // True means the call is over: a completion, if there is one, has already run, so the caller
    // must return without sending or completing again.
    return true;
}

platform::HttpRequest jsonPost(const std::string& host, const std::string& path,
                               const nlohmann::json& body) {
    platform::HttpRequest request;
    request.method = "POST";
    request.url = host + path;
    // The body is written out before the headers because Content-Length counts its bytes. Its
    // texts must be valid UTF-8, or dump() throws.
    request.body = body.dump();
    request.headers = {{"Content-Type", "application/json"},
                       {"Content-Length", std::to_string(request.body.size())}};
    request.timeout = platform::seconds(10);
    return request;
}

// The image as one 8-bit grey channel without alpha (cairo writes its A8 surfaces as grey
// PNGs), laid on white first so that transparency reads as paper.
platform::Bytes greyPng(cairo_surface_t* image) {
    int width = cairo_image_surface_get_width(image);
    int height = cairo_image_surface_get_height(image);
    cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(rgb);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo may still hold back drawing, so the surface is flushed before its pixels are read
    // directly.
    cairo_surface_flush(rgb);
    cairo_surface_t* grey = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_surface_flush(grey);
    const unsigned char* from = cairo_image_surface_get_data(rgb);
    unsigned char* to = cairo_image_surface_get_data(grey);
    int fromStride = cairo_image_surface_get_stride(rgb);
    int toStride = cairo_image_surface_get_stride(grey);
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride, not by width, since cairo pads them: an A8 row 5 pixels wide
        // takes 8 bytes.
        auto* row = reinterpret_cast<const uint32_t*>(from + y * fromStride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            // The weights add up to 1000, so white stays 255 and pure red gives 255 * 299 / 1000 =
            // 76. The largest sum, 255000, fits easily in 32 bits.
            uint32_t luma = ((p >> 16) & 255) * 299 + ((p >> 8) & 255) * 587 + (p & 255) * 114;
            to[y * toStride + x] = uint8_t(luma / 1000);
        }
    }
    // The pixels were written behind cairo's back, and it must be told so before it uses the
    // surface again.
    cairo_surface_mark_dirty(grey);
    cairo_surface_destroy(rgb);
    platform::Bytes png;
    // Cairo hands over the PNG in pieces, which the callback appends in order to the bytes passed
    // as closure.
    cairo_surface_write_to_png_stream(
        grey,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto& out = *static_cast<platform::Bytes*>(closure);
            out.insert(out.end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(grey);
    return png;
}

} // namespace

std::optional<std::string> SMCSAllReceipts::uploadBitmap(cairo_surface_t* image,
                                                         Completion completion) {
    if (refusedUnregistered("uploadBitmap", completion)) {
        return std::nullopt;
    }
    // The id is made once and serves both the upload and the address. A second call would carry
    // another time, and the address would then belong to no upload.
    std::string receiptId = generateReceiptId();
    nlohmann::json body{{"Key", Identification::getRetailerKey()},
                        {"RetailerId", Identification::getRetailerId()},
                        {"DeviceId", Identification::getDeviceId()},
                        {"Session", Identification::getDeviceSession()},
                        {"Content", platform::base64Encode(greyPng(image))},
                        {"FileName", receiptId}};
    sendAsynchronousRequest(jsonPost(CloudServicesSettings::current().deviceApiHost,
                                     "/Service1.svc/UploadPngFile001", body),
                            std::move(completion));
    return generateReceiptUrl(receiptId);
}

std::optional<std::string> SMCSAllReceipts::uploadData(const platform::Bytes& commands,
                                                       int64_t emulation, int64_t characterCode,
                                                       int64_t width, Completion completion) {
    if (refusedUnregistered("uploadData", completion)) {
        return std::nullopt;
    }
    std::string receiptId = generateReceiptId();
    // The commands are arbitrary bytes, which JSON text cannot hold, so they travel as Base64.
    nlohmann::json body{
        {"PrinterConfiguration",
         {{"Emulation", emulation == onyxPrntl ? onyxPrnt : emulation},
          {"CharacterCode", characterCode},
          {"Width", width}}},
        {"SourceConfiguration",
         {{"FileName", receiptId}, {"Base64String", platform::base64Encode(commands)}}},
        {"AllReceiptsConfiguration",
         {{"Key", Identification::getRetailerKey()},
          {"Session", Identification::getDeviceSession()},
          {"RetailerId", Identification::getRetailerId()},
          {"DeviceId", Identification::getDeviceId()}}}};
    sendAsynchronousRequest(jsonPost(CloudServicesSettings::current().emulatorApiHost,
                                     "/Service1.svc/UploadBinFile001", body),
                            std::move(completion));
    return generateReceiptUrl(receiptId);
}

void SMCSAllReceipts::updateStatus(const nlohmann::json& code, Completion completion) {
    if (refusedUnregistered("updateStatus", completion)) {
        return;
    }
    // The code keeps its JSON type: the number 5 is sent as 5, the string "5" with its quotes.
    nlohmann::json body{{"Key", Identification::getRetailerKey()},
                        {"Session", Identification::getDeviceSession()},
                        {"Code", code}};
    sendAsynchronousRequest(jsonPost(CloudServicesSettings::current().deviceApiHost,
                                     "/Service1.svc/UpdateStatus001", body),
                            std::move(completion));
}

void SMCSAllReceipts::sendAsynchronousRequest(platform::HttpRequest request,
                                              Completion completion) {
    platform::HttpsClient client(CloudServicesSettings::current().trust);
    client.send(std::move(request), [completion = std::move(completion)](
                                        const platform::Result<platform::HttpResponse>& reply) {
        // Calling an empty std::function throws, so without a completion the reply is dropped.
        if (!completion) {
            return;
        }
        if (reply) {
            // A reply is passed on whatever its status, with no error beside it, so the caller has
            // to judge the status itself. Only a request that got no reply gives -1.
            completion(reply->status, std::nullopt);
        } else {
            completion(-1, reply.error());
        }
    });
}

std::string SMCSAllReceipts::generateReceiptId() {
    // Fixed ASCII digits whatever the user's locale or calendar, so the service can read it.
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so that both parts of the stamp describe
    // one moment.
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    // The tm structure counts years from 1900 and months from 0, so tm_year 124 prints as 2024 and
    // tm_mon 0 as 01. The zero-padded fields always line up, 17 digits in all for a four-digit
    // year.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  int(millis));
    return Identification::getRetailerId() + Identification::getDeviceId() + stamp;
}

std::optional<std::string> SMCSAllReceipts::generateReceiptUrl(const std::string& receiptId) {
    // For retailer id 12 and device id 34 the text to encrypt is "12:34:" and the 40 hex digits of
    // the digest; the receipt id itself is not in it.
    std::string content = Identification::getRetailerId() + ":" + Identification::getDeviceId() +
                          ":" + sha1WithString(receiptId);
    auto encrypted = aes256WithString(content);
    if (!encrypted) {
        return std::nullopt;
    }
    // Base64 holds "+", "/" and "=", which a query would otherwise read as other characters.
    return CloudServicesSettings::current().receiptLinkBase +
           "?content=" + platform::HttpsClient::percentEncode(*encrypted);
}
