/*
 * Answers whether a reader has new firmware, from a keyed memory where the policy allows it and
 * from the web service otherwise. The shorter entry points all end in the query for a given
 * reader, which checks the reader, looks in the cache, and stores what the service returns before
 * passing it on. A detected reader triggers the same query with its result thrown away, so that a
 * later question can be answered from memory. Cache access goes through one lock, and results are
 * posted to the main queue.
 */
#include "payment/reader-setup/firmware/KLVFirmwareUpdateManager.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/checkout/ZUDReaderManagerTypes.h"
#include "payment/reader-setup/firmware/KLVFirmwareReaderAccess.h"
#include "payment/reader-setup/firmware/KLVLocalized.h"
#include "payment/webservice/KLVCheckoutTexts.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/NRVCashierWebService.h"

#include "platform/dispatch/MainQueue.h"

namespace payment {
namespace {

// The completion is posted, not called, so even a cached answer arrives after the asking method
// has returned. The captures are copies, and an empty completion is skipped.
void onMain(const KLVFirmwareUpdateManager::Completion& completion,
            std::shared_ptr<KLVFirmwareUpdateInfo> info, std::optional<platform::Error> error) {
    if (completion) {
        platform::mainQueue().async([=] { completion(info, error); });
    }
}

} // namespace

KLVFirmwareUpdateManager& KLVFirmwareUpdateManager::sharedInstance() {
    // Never deleted, so the observer and the web service callbacks that capture its address stay
    // valid until the process ends.
    static auto* manager = new KLVFirmwareUpdateManager();
    return *manager;
}

KLVFirmwareUpdateManager::KLVFirmwareUpdateManager() {
    // The block captures the bare object, which is why the destructor has to remove the observer.
    detectionObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        kZUDReaderManagerNotificationNamePinDeviceDetected, [this](const platform::Notification&) {
            kZUDReaderManagerNotificationNamePinPlusDetected();
        });
}

KLVFirmwareUpdateManager::~KLVFirmwareUpdateManager() {
    platform::NotificationCenter::defaultCenter().removeObserver(detectionObserver_);
}

std::string KLVFirmwareUpdateManager::merchantCode() {
    const auto& defaults = NRVCashierWebService::defaultService().userDefaults();
    const auto code = defaults ? defaults->merchantCode() : std::nullopt;
    // Without a merchant code the key still gets a first part, so answers are cached under
    // "(null)" and kept apart from those of a known merchant.
    return code.value_or("(null)");
}

platform::TimePoint KLVFirmwareUpdateManager::now() {
    // The main queue's clock dates the entries, so their age follows the same time as the queue's
    // delays.
    return platform::mainQueue().clock().now();
}

std::optional<std::string>
KLVFirmwareUpdateManager::cacheKeyForReader(const ZUDCardReader& reader) {
    if (!reader.firmwareIdentifier() || !reader.serialNumber() || reader.firmwareVersion() == 0) {
        return std::nullopt;
    }
    return merchantCode() + "-" + *reader.firmwareIdentifier() + "-" +
           std::to_string(reader.firmwareVersion()) + "-" + *reader.serialNumber();
}

// A failed query brings no info and is ignored here, which leaves an older answer in place.
// Storing under an existing key replaces the entry and restarts its age.
void KLVFirmwareUpdateManager::setFirmwareUpdateInfo(
    const std::shared_ptr<KLVFirmwareUpdateInfo>& info, const std::optional<std::string>& key) {
    if (!info || !key) {
        return;
    }
    std::lock_guard lock(cacheLock_);
    cache_[*key] = Entry{info, now()};
}

std::shared_ptr<KLVFirmwareUpdateInfo>
KLVFirmwareUpdateManager::firmwareUpdateInfoForKey(const std::optional<std::string>& key) {
    if (!key) {
        return nullptr;
    }
    std::lock_guard lock(cacheLock_);
    const auto found = cache_.find(*key);
    if (found == cache_.end()) {
        return nullptr;
    }
    // An answer exactly 21600 s old still counts; one second later it is erased and the caller
    // gets null. Stale entries under other keys stay until they are looked up, replaced or
    // cleared.
    if (now() - found->second.date <= platform::seconds(stalenessInterval())) {
        return found->second.firmware;
    }
    cache_.erase(found);
    return nullptr;
}

void KLVFirmwareUpdateManager::removeAllEntries() {
    std::lock_guard lock(cacheLock_);
    cache_.clear();
}

void KLVFirmwareUpdateManager::getFirmwareUpdateForReader(
    const std::shared_ptr<ZUDCardReader>& reader, KLVFirmwareUpdatePolicy policy,
    Completion completion) {
    // A reader without a serial number passes this check but has no cache key: it is asked about
    // each time, and its answer is not stored.
    if (!reader || !reader->firmwareIdentifier() || reader->firmwareVersion() < 1) {
        onMain(completion, nullptr, platform::Error(kKLVFirmwareUpdateErrorDomain, 0));
        return;
    }
    // Worked out before the request, so the answer is filed under the firmware version that was
    // asked about, even if the reader has changed by the time it comes.
    const auto key = cacheKeyForReader(*reader);
    auto cached =
        policy == KLVFirmwareUpdatePolicyAlwaysQuery ? nullptr : firmwareUpdateInfoForKey(key);
    // With the cached-only policy a miss ends here as null without an error. Always-query skips
    // the lookup, yet its answer still refreshes the cache below.
    if (policy == KLVFirmwareUpdatePolicyCachedOnly || cached) {
        onMain(completion, cached, std::nullopt);
        return;
    }
    NRVCashierWebService::defaultService().getFirmwareUpdateForReaderDict(
        reader->dictionaryRepresentation(),
        [this, key, completion](std::shared_ptr<KLVFirmwareUpdateInfo> info,
                                std::optional<platform::Error> error) {
            setFirmwareUpdateInfo(info, key);
            onMain(completion, info, error);
        });
}

void KLVFirmwareUpdateManager::getFirmwareUpdateWithPolicy(KLVFirmwareUpdatePolicy policy,
                                                           Completion completion) {
    getFirmwareUpdateForReader(
        KLVFirmwareReaderAccess::shared().lastKnownReader(), policy,
        [completion](auto info, auto error) { onMain(completion, info, error); });
}

void KLVFirmwareUpdateManager::getFirmwareUpdateWithCompletion(Completion completion) {
    getFirmwareUpdateWithPolicy(KLVFirmwareUpdatePolicyCachedIfFresh, std::move(completion));
}

void KLVFirmwareUpdateManager::kZUDReaderManagerNotificationNamePinPlusDetected() {
    getFirmwareUpdateWithCompletion([](auto, auto) {});
}

// Null means there is nothing to offer: no info, or no update needed.
std::shared_ptr<KLVJSProposal> KLVFirmwareUpdateManager::proposalWithFirmwareUpdateInfo(
    const std::shared_ptr<KLVFirmwareUpdateInfo>& info) {
    if (!info || !info->needsUpdate()) {
        return nullptr;
    }
    std::string message = localized("kelvo_pp_setup_firmware_update_do_now");
    if (info->mandatoryByDate()) {
        // The sentence about the date is appended as it is; a space between the two has to come
        // from the localized text.
        message += formatWithArgument(localized("kelvo_pp_setup_do_firmware_update_now_mandatory"),
                                      info->formattedMandatoryByDate());
    }
    auto notification = std::make_shared<KLVJSSignupNotification>();
    notification->setTitle(localized("FirmwareUpdateAvailableAlertTitle"));
    notification->setMessage(message);
    auto confirmation = std::make_shared<KLVJSSignupConfirmation>();
    confirmation->setButtonTitleOk(localized("FirmwareUpdateAvailableAlertButtonTitleUpdateNow"));
    confirmation->setButtonTitleCancel(localized("FirmwareUpdateAvailableAlertButtonTitleLater"));
    confirmation->setNotification(notification);
    confirmation->setShowInternalNumber(Json(true));
    return KLVJSProposal::proposalWithDirective(KLVJSSignupDirective::directiveFirmwareUpdate(info),
                                                confirmation);
}

} // namespace payment
