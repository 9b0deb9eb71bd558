/*
 * Tests how the firmware update manager answers from memory or from the back end, and how it words
 * its proposal to the merchant. The fixture logs in, empties the shared manager and scripts an
 * answer with two files. The ask helper then turns the asynchronous call into a returned value,
 * and the number of recorded queries shows whether memory or the back end answered. Time moves by
 * advancing the loop, so expiry is tested without waiting.
 */
#include "payment/reader-setup/firmware/KLVFirmwareUpdateManager.h"
#include "payment/reader-setup/firmware/tests/support/DefaultServiceLogin.h"
#include "payment/reader-setup/firmware/tests/support/FirmwareRules.h"
#include "payment/reader-setup/firmware/tests/support/ScriptedReader.h"
#include "payment/webservice/tests/BackendFixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace payment::test {
namespace {

using backenddouble::BackendDouble;
using namespace std::chrono_literals;

struct Answer {
    // Separates an empty answer from none at all: a lookup limited to the cache may finish with
    // neither info nor error.
    bool done = false;
    std::shared_ptr<KLVFirmwareUpdateInfo> info;
    std::optional<platform::Error> error;
};

class FirmwareUpdateManagerTest : public BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // A failed log-in is fatal here, so the test body is not run and cannot report misleading
        // failures.
        ASSERT_TRUE(
            logInDefaultService(backend(), [this](auto done) { return loop.runUntil(done); }));
        // The manager is a singleton that outlives each test, so entries left by an earlier one
        // could otherwise answer in place of the back end.
        manager().removeAllEntries();
        backend().setRules(nlohmann::json::array({twoFileFirmwareRule()}));
    }

    static KLVFirmwareUpdateManager& manager() {
        return KLVFirmwareUpdateManager::sharedInstance();
    }

    // The callback writes into a local variable by reference, so the loop has to run until it has
    // been called. If it never is, the expectation fails and done stays false in the result.
    Answer ask(const std::shared_ptr<ZUDCardReader>& reader, KLVFirmwareUpdatePolicy policy) {
        Answer answer;
        manager().getFirmwareUpdateForReader(reader, policy, [&](auto info, auto error) {
            answer = {true, info, error};
        });
        EXPECT_TRUE(loop.runUntil([&] { return answer.done; }));
        return answer;
    }

    // Counts the calls recorded so far, so a test that needs the number for one step clears the
    // requests before it.
    static size_t queries() { return callsOf(backend(), "get_firmware_update").size(); }

    // Created anew for each test but kept throughout it, so repeated questions concern the same
    // reader and can hit the same cache entry.
    std::shared_ptr<ZUDCardReader> reader = ScriptedReader::dezReader();
};

TEST_F(FirmwareUpdateManagerTest, TheCacheKeyNamesMerchantFirmwareVersionAndSerial) {
    struct Case {
        std::optional<std::string> identifier;
        int64_t version;
        std::optional<std::string> serial;
        std::optional<std::string> key;
    };
    // A key needs an identifier, a serial number and a version other than zero. Negative versions
    // are kept, so -3 gives two hyphens in a row, the separator and the sign.
    const Case cases[] = {
        {"pinplus", 66052, "SN-1", "MK7QX2-pinplus-66052-SN-1"},
        {"pinplus", -3, "SN-1", "MK7QX2-pinplus--3-SN-1"},
        {std::nullopt, 66052, "SN-1", std::nullopt},
        {"pinplus", 66052, std::nullopt, std::nullopt},
        {"pinplus", 0, "SN-1", std::nullopt},
    };
    for (const auto& c : cases) {
        ZUDCardReader r;
        r.setFirmwareIdentifier(c.identifier);
        r.setFirmwareVersion(c.version);
        r.setSerialNumber(c.serial);
        EXPECT_EQ(KLVFirmwareUpdateManager::cacheKeyForReader(r), c.key) << c.version;
    }
}

TEST_F(FirmwareUpdateManagerTest, AnAnswerIsFreshForSixHoursOnTheClockAndAskedAgainJustAfter) {
    auto first = ask(reader, KLVFirmwareUpdatePolicyCachedIfFresh);
    EXPECT_FALSE(first.error) << (first.error ? first.error->description : "");
    ASSERT_TRUE(first.info) << backend().requests().back()["path"];
    EXPECT_EQ(queries(), 1u);
    EXPECT_EQ(callsOf(backend(), "get_firmware_update")[0]["params"]["reader"]["serial_number"],
              "SN-0042");

    // 21600 s is exactly six hours, and the answer still counts as fresh at that point. The same
    // object comes back and the query count stays at 1.
    loop.advance(platform::seconds(21600.0));
    EXPECT_EQ(ask(reader, KLVFirmwareUpdatePolicyCachedIfFresh).info, first.info);
    EXPECT_EQ(queries(), 1u);

    // One millisecond past the limit is enough for a second query, and the different pointer shows
    // that a new answer was built.
    loop.advance(1ms);
    auto again = ask(reader, KLVFirmwareUpdatePolicyCachedIfFresh);
    EXPECT_EQ(queries(), 2u);
    ASSERT_TRUE(again.info);
    EXPECT_NE(again.info, first.info);
}

TEST_F(FirmwareUpdateManagerTest, PoliciesChooseBetweenMemoryAndTheBackEnd) {
    struct Case {
        long policy;
        bool cachedBefore;
        size_t queriesAfter;
        bool answered;
    };
    // The third column counts queries made by the tested call alone. A cache-only miss gives no
    // info but also no error, and the unnamed policy 7 answers from memory when an entry exists.
    const Case cases[] = {
        {KLVFirmwareUpdatePolicyCachedIfFresh, false, 1, true},
        {KLVFirmwareUpdatePolicyCachedIfFresh, true, 0, true},
        {KLVFirmwareUpdatePolicyAlwaysQuery, true, 1, true},
        {KLVFirmwareUpdatePolicyCachedOnly, false, 0, false},
        {KLVFirmwareUpdatePolicyCachedOnly, true, 0, true},
        {7, true, 0, true},
    };
    for (const auto& c : cases) {
        manager().removeAllEntries();
        std::shared_ptr<KLVFirmwareUpdateInfo> cached;
        if (c.cachedBefore) {
            // Fills the cache through a real query, which would spoil the count if the requests
            // were not cleared afterwards.
            cached = ask(reader, KLVFirmwareUpdatePolicyAlwaysQuery).info;
        }
        backend().clearRequests();
        auto answer = ask(reader, KLVFirmwareUpdatePolicy(c.policy));
        EXPECT_EQ(queries(), c.queriesAfter) << c.policy;
        EXPECT_EQ(answer.info != nullptr, c.answered) << c.policy;
        EXPECT_FALSE(answer.error) << c.policy;
        if (c.policy == KLVFirmwareUpdatePolicyAlwaysQuery) {
            // Pointers are compared, not contents, because the scripted back end gives the same
            // data each time.
            EXPECT_NE(answer.info, cached);
            EXPECT_EQ(ask(reader, KLVFirmwareUpdatePolicyCachedOnly).info, answer.info)
                << "the new answer replaces the old";
        }
    }
}

TEST_F(FirmwareUpdateManagerTest, AReaderWithoutVersionOrIdentifierIsRefusedWithoutACall) {
    // The number serves both as policy and as choice of defect: 0 sets version -1, 1 also removes
    // the identifier, and 2 sets version 0.
    for (long policy : {0, 1, 2}) {
        auto unusable = ScriptedReader::dezReader();
        unusable->setFirmwareVersion(policy == 2 ? 0 : -1);
        if (policy == 1) {
            unusable->setFirmwareIdentifier(std::nullopt);
        }
        auto answer = ask(unusable, KLVFirmwareUpdatePolicy(policy));
        EXPECT_FALSE(answer.info);
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->domain, "com.kelvo.firmwareupdate");
        EXPECT_EQ(answer.error->code, 0);
    }
    // Checked after the loop, so it covers all three refusals: none of them reached the back end.
    EXPECT_EQ(queries(), 0u);
}

TEST_F(FirmwareUpdateManagerTest, AFailedQueryStoresNothing) {
    backend().setRules(nlohmann::json::array({BackendDouble::errorRule(
        "get_firmware_update", {{"code", -32000}, {"message", "down"}})}));
    auto answer = ask(reader, KLVFirmwareUpdatePolicyCachedIfFresh);
    EXPECT_FALSE(answer.info);
    EXPECT_TRUE(answer.error);
    // The cache-only policy makes no query of its own, so an empty result shows that the failure
    // left no entry behind.
    EXPECT_FALSE(ask(reader, KLVFirmwareUpdatePolicyCachedOnly).info);
}

TEST_F(FirmwareUpdateManagerTest, TheProposalAsksToUpdateAndNamesTheMandatoryDate) {
    // Wraps one firmware entry in an answer marked as not up to date, so the cases below differ
    // just in that entry.
    const auto info = [](const nlohmann::json& firmware) {
        return KLVFirmwareUpdateInfo::initWithJson(
            nlohmann::json{{"up_to_date", false}, {"firmware", {firmware}}});
    };
    auto plain = KLVFirmwareUpdateManager::proposalWithFirmwareUpdateInfo(
        info({{"firmware_url", "https://x/a.bin"}, {"firmware_vsn_int", 1}}));
    ASSERT_TRUE(plain);
    auto confirmation = plain->confirmation();
    EXPECT_EQ(confirmation->notification()->title(), "Firmware update");
    EXPECT_EQ(confirmation->notification()->message(),
              "New firmware is available for your card reader. Install it now?");
    EXPECT_EQ(confirmation->buttonTitleOk(), "Update now");
    EXPECT_EQ(confirmation->buttonTitleCancel(), "Later");
    EXPECT_TRUE(confirmation->show());
    EXPECT_EQ(int(plain->directive()->staticScreenType()), 6);

    auto mandatory = KLVFirmwareUpdateManager::proposalWithFirmwareUpdateInfo(
        info({{"firmware_url", "https://x/a.bin"},
              {"firmware_vsn_int", 1},
              {"mandatory_by", "2027-03-01T00:00:00+0000"}}));
    // The mandatory date adds a sentence to the plain message and is cut to the day: the time and
    // offset in the input do not appear.
    EXPECT_EQ(mandatory->confirmation()->notification()->message(),
              "New firmware is available for your card reader. Install it now? The update is "
              "required from 2027-03-01.");

    // An answer that is up to date yields a null proposal, so callers have to test the result
    // before using it.
    EXPECT_FALSE(KLVFirmwareUpdateManager::proposalWithFirmwareUpdateInfo(
        KLVFirmwareUpdateInfo::initWithJson(nlohmann::json{{"up_to_date", true}})));
}

} // namespace
} // namespace payment::test
