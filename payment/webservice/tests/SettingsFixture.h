#pragma once

#include "payment/model/Decimal.h"
#include "payment/model/Value.h"
#include "payment/webservice/NRVCashierUserDefaults.h"

#include "platform/foundation/NotificationCenter.h"

#include <unicode/locid.h>

#include <any>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace payment::testing {

// A login answer beside the tests: fixtures/settings/<name>, with `patch` merged over it
// (a member set to null is removed). A broken fixture fails loudly.
inline Json settingsFixture(const std::string& name, const Json& patch = Json::object()) {
    std::ifstream in(std::string(TILL_SOURCE_DIR) + "/payment/webservice/tests/fixtures/settings/" +
                     name);
    std::stringstream text;
    text << in.rdbuf();
    Json answer = Json::parse(text.str());
    answer.merge_patch(patch);
    return answer;
}

// A decimal from its text, for tables of amounts and rates.
inline Decimal decimal(const char* text) {
    return Decimal::parse(text).value_or(Decimal());
}

// The reader-mask notifications posted while it lives.
class ReaderMaskNotifications {
public:
    struct Posted {
        unsigned long readerMask = 0;
        std::string merchantCode;
    };

    ReaderMaskNotifications() {
        id_ = platform::NotificationCenter::defaultCenter().addObserver(
            kZUDReaderManagerNotificationNameWebServiceDidChangeReaderMask,
            [this](const platform::Notification& n) {
                posted.push_back({std::any_cast<unsigned long>(
                                      n.userInfo.at(kZUDReaderManagerNotificationKeyReaderMask)),
                                  std::any_cast<std::string>(n.userInfo.at(
                                      kZUDReaderManagerNotificationKeyMerchantCode))});
            });
    }
    ~ReaderMaskNotifications() {
        platform::NotificationCenter::defaultCenter().removeObserver(id_);
    }
    ReaderMaskNotifications(const ReaderMaskNotifications&) = delete;
    ReaderMaskNotifications& operator=(const ReaderMaskNotifications&) = delete;

    std::vector<Posted> posted;

private:
    platform::NotificationCenter::ObserverId id_ = 0;
};

// The process's current locale for one test.
class ScopedDefaultLocale {
public:
    explicit ScopedDefaultLocale(const char* identifier) : saved_(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(identifier), status);
    }
    ~ScopedDefaultLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }
    ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
    ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

private:
    icu::Locale saved_;
};

} // namespace payment::testing
