#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportRegistry.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/SampleLoopback.h"
#include "platform/audio/TestRouteSource.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace payment::test {

// A folder of this test alone, gone with it: the manager's settings must not leak between tests.
struct ManagerScratch {
    ManagerScratch() {
        static std::atomic<int> calls{0};
        path = std::filesystem::path(testing::TempDir()) /
               ("reader-manager-" + std::to_string(::getpid()) + "-" + std::to_string(calls++));
        std::filesystem::create_directories(path);
    }
    ~ManagerScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// What the delegate heard, call by call; it must hear on the main queue.
class RecordingDelegate final : public ZUDReaderManagerDelegate {
public:
    struct Call {
        ZUDReaderManagerReaderState state;
        ZUDReaderManagerStateInfo info;
    };
    void readerManagerReaderChangedToState(ZUDReaderManager&, ZUDReaderManagerReaderState state,
                                           const ZUDReaderManagerStateInfo& info) override {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        calls.push_back({state, info});
    }
    std::vector<Call> calls;
};

// The reader-changed notifications a centre posted, in order.
class ChangeLog {
public:
    explicit ChangeLog(platform::NotificationCenter& centre) : centre_(centre) {
        for (const char* name : {kZUDReaderManagerNotificationNameReaderChange,
                                 kZUDReaderManagerNotificationNamePinDeviceDetected}) {
            ids_.push_back(centre_.addObserver(
                name, [this](const platform::Notification& n) { heard.push_back(n); }));
        }
    }
    ~ChangeLog() {
        for (const auto id : ids_) {
            centre_.removeObserver(id);
        }
    }
    // The new state of each reader-changed notification.
    std::vector<std::string> statesTo() const {
        std::vector<std::string> states;
        for (const auto& n : heard) {
            if (n.name == kZUDReaderManagerNotificationNameReaderChange) {
                states.push_back(std::any_cast<std::string>(
                    n.userInfo.at(kZUDReaderManagerNotificationKeyReaderStateTo)));
            }
        }
        return states;
    }
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (const auto& h : heard) {
            n += h.name == name ? 1 : 0;
        }
        return n;
    }
    std::vector<platform::Notification> heard;

private:
    platform::NotificationCenter& centre_;
    std::vector<platform::NotificationCenter::ObserverId> ids_;
};

// What a manager needs beside its readers, for tests whose fixture brings the readers and the
// main queue's loop: settings of the test, an audio session on a test route, a centre of its
// own and ears on it.
struct ManagerHarness {
    // The fixture's own settings and audio session, when it has them, stand in for these.
    std::shared_ptr<ZUDReaderManager> create(KLVPinPlusReader* facade,
                                             std::shared_ptr<AudioSmartCardReader> audioReader,
                                             platform::UserDefaults* ownDefaults = nullptr,
                                             platform::audio::AudioSession* ownSession = nullptr) {
        auto manager = ZUDReaderManager::create({facade, std::move(audioReader),
                                                 ownDefaults ? ownDefaults : &defaults, &centre,
                                                 ownSession ? ownSession : &session});
        manager->setDelegate(delegate);
        return manager;
    }

    ManagerScratch scratch;
    platform::UserDefaults defaults{scratch.path / "defaults.json"};
    platform::audio::SampleLoopback loopback;
    std::shared_ptr<platform::audio::TestRouteSource> routes =
        std::make_shared<platform::audio::TestRouteSource>();
    platform::audio::AudioSession session{loopback.hostEnd(), routes, defaults};
    platform::NotificationCenter centre;
    ChangeLog changes{centre};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

inline KLVPinPlusReaderConfiguration configurationWithTransport(int64_t transport) {
    KLVPinPlusReaderConfiguration configuration;
    configuration.setTransportType(transport);
    return configuration;
}

inline platform::Notification readerMaskNotification(std::any mask,
                                                     std::optional<std::any> merchant) {
    platform::Notification n{kZUDReaderManagerNotificationNameWebServiceDidChangeReaderMask,
                             nullptr,
                             {{kZUDReaderManagerNotificationKeyReaderMask, std::move(mask)}}};
    if (merchant) {
        n.userInfo.emplace(kZUDReaderManagerNotificationKeyMerchantCode, std::move(*merchant));
    }
    return n;
}

// A manager of its own on a facade without a transport, an audio session on a test route, a
// settings file of the test, and a centre of its own, with the main queue on virtual time.
class ReaderManagerFixture : public ::testing::Test {
protected:
    void SetUp() override { manager->setDelegate(delegate); }

    // The merchant allows `mask`; a PIN device is attached through the audio jack, which is
    // empty. What the new mask set off has run, and is forgotten.
    void allowOnAudioJack(unsigned long mask) {
        centre.post(readerMaskNotification(mask, std::any(std::string("M-1"))));
        manager->setReaderConfiguration(configurationWithTransport(KLVTransportTypeAudioPPCom));
        loop.advance(std::chrono::milliseconds(400));
        manager->updateReaderTypeAfterHeadsetDidChangeToPluggedIn(false);
        changes.heard.clear();
        delegate->calls.clear();
    }

    // A DEZ+ identified through the audio jack, with its record current.
    void identifyPinPlus() {
        manager->setReaderType(ZUDReaderManagerReaderTypeDeterminingReader);
        manager->determineReaderType();
        ASSERT_EQ(manager->readerType(), ZUDReaderManagerReaderTypePinPlus);
        ASSERT_NE(manager->currentReader(), nullptr);
    }

    ManagerScratch scratch;
    platform::HeadlessLoop loop;
    platform::UserDefaults defaults{scratch.path / "defaults.json"};
    platform::audio::SampleLoopback loopback;
    std::shared_ptr<platform::audio::TestRouteSource> routes =
        std::make_shared<platform::audio::TestRouteSource>();
    platform::audio::AudioSession session{loopback.hostEnd(), routes, defaults};
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    std::unique_ptr<KLVPinPlusReader> facade = KLVPinPlusReader::create(
        KLVCommandManager::create(std::make_shared<KLVTransportRegistry>(), statistics), statistics,
        &session);
    platform::NotificationCenter centre;
    ChangeLog changes{centre};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<ZUDReaderManager> manager =
        ZUDReaderManager::create({facade.get(), nullptr, &defaults, &centre, &session});
};

} // namespace payment::test
