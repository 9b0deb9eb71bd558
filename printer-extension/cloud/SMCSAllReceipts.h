#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/net/HttpsClient.h"

#include <nlohmann/json.hpp>

#include <cairo.h>

#include <functional>
#include <optional>
#include <string>

// The cloud receipt service's client: uploads a receipt as an image or as printer commands,
// reports a status code, makes the web address that shows a receipt and the printer commands
// of a QR code of that address. It keeps no state; the identification is read at each call.
class SMCSAllReceipts {
public:
    // The HTTP status of the reply, or -1 and the error.
    using Completion = std::function<void(long status, const std::optional<platform::Error>&)>;

    static std::optional<std::string> uploadBitmap(cairo_surface_t* image, Completion completion);
    static std::optional<std::string> uploadData(const platform::Bytes& commands, int64_t emulation,
                                                 int64_t characterCode, int64_t width,
                                                 Completion completion);
    // The code is a JSON string or number.
    static void updateStatus(const nlohmann::json& code, Completion completion);
    static void sendAsynchronousRequest(platform::HttpRequest request, Completion completion);

    static platform::Bytes generateAllReceipts(const std::string& url, int64_t emulation, bool info,
                                               bool qrCode);
    static platform::Bytes generateAllReceipts(const std::string& url, int64_t emulation, bool info,
                                               bool qrCode, int64_t width);

    static std::string generateReceiptId();
    // None when the receipt key or IV cannot encrypt.
    static std::optional<std::string> generateReceiptUrl(const std::string& receiptId);
    static std::string sha1WithString(const std::string& text);
    static std::optional<std::string> aes256WithString(const std::string& text);
    static std::optional<platform::Bytes> aes256EncryptData(const platform::Bytes& data);
};
