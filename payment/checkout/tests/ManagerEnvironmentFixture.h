#pragma once

#include "payment/checkout/ZUDReaderManager.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace payment::testing {

// A reader manager of the test's own: settings in a file of a folder of this test alone and its
// own notification centre. Readers are added by the test.
struct ManagerEnvironment {
    ManagerEnvironment() {
        static std::atomic<int> made{0};
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("reader-manager-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        std::filesystem::create_directories(folder);
        defaults = std::make_unique<platform::UserDefaults>(folder / "defaults.json");
    }
    ~ManagerEnvironment() {
        manager.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    ZUDReaderManager::Environment environment() {
        ZUDReaderManager::Environment made;
        made.defaults = defaults.get();
        made.notifications = &notifications;
        return made;
    }
    void makeManager(ZUDReaderManager::Environment made) {
        manager = ZUDReaderManager::create(std::move(made));
    }

    // What the merchant settings announce at login.
    void announceMerchant(unsigned long mask, const std::string& merchantCode) {
        platform::Notification notification;
        notification.name = kZUDReaderManagerNotificationNameWebServiceDidChangeReaderMask;
        notification.userInfo[kZUDReaderManagerNotificationKeyReaderMask] = mask;
        notification.userInfo[kZUDReaderManagerNotificationKeyMerchantCode] = merchantCode;
        notifications.post(notification);
        platform::mainQueue().drain();
    }

    // The settings file as another process would read it.
    platform::UserDefaults reread() const {
        return platform::UserDefaults(folder / "defaults.json");
    }

    std::filesystem::path folder;
    std::unique_ptr<platform::UserDefaults> defaults;
    platform::NotificationCenter notifications;
    std::shared_ptr<ZUDReaderManager> manager;
};

// The same with a main queue on virtual time.
struct ManagerEnvironmentFixture : ::testing::Test, ManagerEnvironment {
    platform::HeadlessLoop loop;
};

} // namespace payment::testing
