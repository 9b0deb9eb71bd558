/*
 * Uploads one recorded quality-indicator event against a scripted backend, then checks what the
 * log call received and what is left in the statistics. SetUp records the event, each test scripts
 * the backend's answer first, and uploadAndWait runs the loop until the upload's callback has
 * come. Both outcomes must leave the statistics empty: after a failure the figures are dropped,
 * not kept for another try.
 */
#include "payment/ReaderManager/PinPlusReader/KLVQualityIndicatorUpload.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "tools/backend-double/BackendDouble.h"

#include <gtest/gtest.h>

using namespace payment;
using namespace payment::test;
using backenddouble::BackendDouble;

namespace {

class KLVQualityIndicatorUploadTest : public CashierFixture {
protected:
    void SetUp() override {
        CashierFixture::SetUp();
        webService->setAccessToken("token-1");
        auto event = std::make_shared<KLVPinPlusReaderQualityIndicatorEvent>();
        // 0x2A and 16 read differently in decimal and hex, so the expected "2A" and "10" prove
        // that these fields are sent as hex text.
        event->update([](KLVQualityIndicatorFigures& f) {
            f.sequenceNumber = 0x2A;
            f.moduleId = 1;
            f.commandId = 16;
            f.commandLength = 13;
            f.resend = 1;
        });
        statistics.addEvent(event);
    }

    std::optional<platform::Error> uploadAndWait() {
        bool done = false;
        std::optional<platform::Error> failure;
        // The callback writes to locals by reference, so this function must not return before it
        // has run; the loop below waits for that.
        KLVQualityIndicatorUpload::upload(
            *webService, statistics, Json{{"transportType", "audio_pp"}},
            "pinplus#firmware_update#success", [&](const std::optional<platform::Error>& error) {
                done = true;
                failure = error;
            });
        EXPECT_TRUE(loop.runUntil([&] { return done; }));
        return failure;
    }

    KLVPinPlusReaderQualityIndicatorManager statistics;
};

} // namespace

TEST_F(KLVQualityIndicatorUploadTest, StatisticsReachTheLogUnderTheirIdentifierAndAreCleared) {
    answer({BackendDouble::resultRule("log", "ok")});
    EXPECT_FALSE(uploadAndWait());
    EXPECT_TRUE(statistics.events().empty());

    auto params = lastParams();
    EXPECT_EQ(params["identifier"], "quality_indicator#pinplus#firmware_update#success");
    EXPECT_EQ(params["log_level"], "info");
    const auto& message = params["message"];
    EXPECT_EQ(message["connection_type"], "audio_pp");
    EXPECT_EQ(message["reader_configuration"], (Json{{"transportType", "audio_pp"}}));
    // An ASSERT, because the next lines index the first event.
    ASSERT_EQ(message["events"].size(), 1u);
    EXPECT_EQ(message["events"][0]["seq_no"], "2A");
    EXPECT_EQ(message["events"][0]["command_id"], "10");
    // With one event the totals equal its own figures. Comparing the whole object also catches an
    // extra key.
    EXPECT_EQ(message["total"], (Json{{"cmd_length", 13}, {"resend", 1}}));
}

TEST_F(KLVQualityIndicatorUploadTest, AFailedUploadStillClearsTheStatistics) {
    answer({BackendDouble::errorRule("log", {{"code", 30}, {"message", "busy"}})});
    EXPECT_TRUE(uploadAndWait());
    EXPECT_TRUE(statistics.events().empty());
}
