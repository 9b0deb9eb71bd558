#pragma once

#include "payment/model/KLVFirmwareUpdateInfo.h"

#include "platform/foundation/Bytes.h"
#include "platform/net/HttpsClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace payment {

// One entry per firmware of an update: the file, or none when it could not be had.
using KLVFirmwareFileList = std::vector<std::optional<platform::Bytes>>;

// Fetches the firmware files (and their signatures) that an update names, on a global queue,
// over HTTPS only, with a time-out and the client's cap on the size of a file. Entries already
// held are kept and not fetched again.
class KLVFirmwareDownload {
public:
    using Completion =
        std::function<void(KLVFirmwareFileList signatures, KLVFirmwareFileList firmwares)>;

    static constexpr double kFileTimeoutSeconds = 60;

    // Whom the downloads trust: the system's authorities unless set (tests name the double's).
    static void setTrust(platform::HttpsTrust trust);

    // `completion` runs on the main queue with the new lists.
    static void start(std::shared_ptr<KLVFirmwareUpdateInfo> info, KLVFirmwareFileList signatures,
                      KLVFirmwareFileList firmwares, bool withSignatures, Completion completion);

    // The file at an address; none for an address that is not HTTPS, an error or a status
    // other than 200. Runs on the calling thread.
    static std::optional<platform::Bytes> fetch(const std::optional<std::string>& address);
};

} // namespace payment
