#pragma once

#include "payment/checkout/ZUDCardReader.h"
#include "payment/model/KLVFirmwareUpdateInfo.h"
#include "payment/model/KLVJSProposal.h"
#include "payment/reader-setup/firmware/KLVFirmwareUpdatePolicy.h"

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace payment {

inline constexpr const char* kKLVFirmwareUpdateErrorDomain = "com.kelvo.firmwareupdate";

// Tells whether new firmware exists for a reader and where it lies: asks the back end, keeps
// each answer for six hours per merchant, firmware and reader, and turns an answer that needs
// an update into the offer the set-up container shows. Used from the main queue; every
// completion runs there.
class KLVFirmwareUpdateManager {
public:
    using Completion = std::function<void(std::shared_ptr<KLVFirmwareUpdateInfo> info,
                                          std::optional<platform::Error> error)>;

    static KLVFirmwareUpdateManager& sharedInstance();
    static double stalenessInterval() { return 21600.0; }
    static std::shared_ptr<KLVJSProposal>
    proposalWithFirmwareUpdateInfo(const std::shared_ptr<KLVFirmwareUpdateInfo>& info);

    KLVFirmwareUpdateManager();
    ~KLVFirmwareUpdateManager();
    KLVFirmwareUpdateManager(const KLVFirmwareUpdateManager&) = delete;
    KLVFirmwareUpdateManager& operator=(const KLVFirmwareUpdateManager&) = delete;

    void getFirmwareUpdateForReader(const std::shared_ptr<ZUDCardReader>& reader,
                                    KLVFirmwareUpdatePolicy policy, Completion completion);
    void getFirmwareUpdateWithPolicy(KLVFirmwareUpdatePolicy policy, Completion completion);
    void getFirmwareUpdateWithCompletion(Completion completion);

    // "<merchant>-<firmware identifier>-<version>-<serial number>"; none without identifier,
    // serial number or version.
    static std::optional<std::string> cacheKeyForReader(const ZUDCardReader& reader);
    void setFirmwareUpdateInfo(const std::shared_ptr<KLVFirmwareUpdateInfo>& info,
                               const std::optional<std::string>& key);
    std::shared_ptr<KLVFirmwareUpdateInfo>
    firmwareUpdateInfoForKey(const std::optional<std::string>& key);
    // Forgets every answer (tests start from an empty memory).
    void removeAllEntries();

private:
    struct Entry {
        std::shared_ptr<KLVFirmwareUpdateInfo> firmware;
        platform::TimePoint date;
    };
    static std::string merchantCode();
    static platform::TimePoint now();
    void kZUDReaderManagerNotificationNamePinPlusDetected();

    std::recursive_mutex cacheLock_;
    std::map<std::string, Entry> cache_;
    platform::NotificationCenter::ObserverId detectionObserver_ = 0;
};

} // namespace payment
