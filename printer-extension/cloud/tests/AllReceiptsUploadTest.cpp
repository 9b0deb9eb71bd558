/*
 * Checks the three operations that send data to the cloud service: uploadBitmap, uploadData and
 * updateStatus. Each test starts an operation with a completion that records into an Outcome, runs
 * the loop until that completion is called, then inspects the JSON body the service double
 * received. An unregistered device is turned down before anything is sent. An HTTP status reaches
 * the completion as it is, while a failed connection gives status -1 and an error.
 */
#include "platform/foundation/Base64.h"
#include "platform/net/HttpsClient.h"
#include "printer-extension/cloud/SMCSAllReceipts.h"
#include "printer-extension/cloud/tests/CloudFixture.h"

#include <cairo.h>

using nlohmann::json;

namespace {

// Counting the calls lets a test tell a completion that ran twice from one that ran once.
struct Outcome {
    int calls = 0;
    long status = 0;
    std::optional<platform::Error> error;
};

// The completion keeps a reference to the outcome, so the outcome must stay alive until the
// completion has run; the tests wait for it in the same scope.
SMCSAllReceipts::Completion recordInto(Outcome& outcome) {
    return [&outcome](long status, const std::optional<platform::Error>& error) {
        ++outcome.calls;
        outcome.status = status;
        outcome.error = error;
    };
}

class AllReceiptsUploadTest : public CloudFixture {
protected:
    // A transfer sent without a completion can outlive its test; should the program end
    // meanwhile, the crypto library's state for that thread is reported as leaked.
    void TearDown() override {
        EXPECT_TRUE(loop.runUntil([] { return platform::HttpsClient::transfersInFlight() == 0; }));
    }
    // Returns true from the first call of the completion on, or false when 20 seconds pass without
    // one.
    bool waitFor(const Outcome& outcome) {
        return loop.runUntil([&] { return outcome.calls > 0; }, std::chrono::seconds(20));
    }
    // A function that returns a value cannot use ASSERT_EQ, so a wrong count is only recorded, and
    // an empty list gives a null json instead of an access past its end.
    json onlyRequest() {
        auto requests = service.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? json() : requests[0];
    }

    platform::HeadlessLoop loop;
};

// The caller owns the surface and must destroy it. Red makes the change to grey visible in the
// result, and the unequal sides of 40 and 30 would show a swap of width and height.
cairo_surface_t* redSquare() {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return image;
}

} // namespace

TEST_F(AllReceiptsUploadTest, AnUnregisteredDeviceIsRefusedOnceAndSendsNothing) {
    // Brings the three operations to one signature so that one loop can check them; updateStatus
    // returns nothing, so its lambda supplies the nullopt itself.
    struct Case {
        const char* operation;
        std::function<std::optional<std::string>(SMCSAllReceipts::Completion)> call;
    };
    cairo_surface_t* image = redSquare();
    const Case cases[] = {{"uploadBitmap failed.",
                           [&](auto done) {
                               return SMCSAllReceipts::uploadBitmap(image, done);
                           }},
                          {"uploadData failed.",
                           [](auto done) {
                               return SMCSAllReceipts::uploadData({0x1B, 0x40}, 1, 0, 576, done);
                           }},
                          {"updateStatus failed.", [](auto done) {
                               SMCSAllReceipts::updateStatus("100", done);
                               return std::optional<std::string>();
                           }}};
    for (const auto& c : cases) {
        Outcome outcome;
        // The loop is not run here, so the checks below hold only if the refusal calls the
        // completion before the operation returns.
        EXPECT_EQ(c.call(recordInto(outcome)), std::nullopt);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.status, -1);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, "app.till.test.smcloudservices");
        EXPECT_EQ(outcome.error->code, -1);
        EXPECT_EQ(outcome.error->description, c.operation);
        EXPECT_EQ(outcome.error->userInfo["NSLocalizedFailureReason"], "isRegistered is NO.");
    }
    cairo_surface_destroy(image);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(AllReceiptsUploadTest, AnImageGoesUpAsAGreyPngWithTheIdentification) {
    registerDevice();
    service.setRules(json::parse(R"([{"path":"/Service1.svc/UploadPngFile001","status":200}])"));
    Outcome outcome;
    cairo_surface_t* image = redSquare();
    auto address = SMCSAllReceipts::uploadBitmap(image, recordInto(outcome));
    // The caller's reference to the surface is given up while the transfer may still be running,
    // so the upload must not depend on it after the call returns.
    cairo_surface_destroy(image);
    // The receipt's address is there at once, before the service has replied.
    ASSERT_TRUE(address);
    EXPECT_EQ(address->rfind("https://receipts.cloud.test?content=", 0), 0u);
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_EQ(outcome.status, 200);
    EXPECT_FALSE(outcome.error);

    json request = onlyRequest();
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["headers"]["Content-Type"], "application/json");
    std::string bodyText = request["body"];
    EXPECT_EQ(request["headers"]["Content-Length"], std::to_string(bodyText.size()));
    json body = json::parse(bodyText);
    EXPECT_EQ(body["Key"], "rkey-1");
    EXPECT_EQ(body["RetailerId"], "R100");
    EXPECT_EQ(body["DeviceId"], "D200");
    EXPECT_EQ(body["Session"], "dsession-1");
    std::string fileName = body["FileName"];
    EXPECT_EQ(fileName.rfind("R100D200", 0), 0u);
    auto png = platform::base64Decode(body["Content"].get<std::string>());
    ASSERT_TRUE(png);
    ASSERT_GT(png->size(), 26u);
    // A PNG starts with an 8-byte signature, then 4 bytes of length and 4 of chunk type. The
    // header's width therefore fills bytes 16 to 19, the height 20 to 23, the bit depth byte 24
    // and the colour type byte 25, where 0 means grey without alpha.
    EXPECT_EQ((*png)[25], 0) << "the PNG's colour type is not plain grey";
    // The width is stored with its highest byte first: 0, 0, 0, 40 gives 40.
    EXPECT_EQ(((*png)[16] << 24 | (*png)[17] << 16 | (*png)[18] << 8 | (*png)[19]), 40);
}

TEST_F(AllReceiptsUploadTest, CommandDataGoesUpWithItsPrinterConfiguration) {
    registerDevice();
    service.setRules(json::parse(R"([{"path":"/Service1.svc/UploadBinFile001","status":500}])"));
    // Each pair is the emulation given and the one expected in the body: 7 goes up as 1, while 0
    // and 4 go up unchanged.
    const std::pair<int64_t, int64_t> emulations[] = {{7, 1}, {0, 0}, {4, 4}};
    for (auto [given, sent] : emulations) {
        Outcome outcome;
        ASSERT_TRUE(
            SMCSAllReceipts::uploadData({0x1B, 0x40, 0x0A}, given, 3, 576, recordInto(outcome)));
        ASSERT_TRUE(waitFor(outcome));
        EXPECT_EQ(outcome.status, 500) << "the reply's status must pass through";
        EXPECT_FALSE(outcome.error);
        // Each round waits for its reply before the next one starts, so the last recorded request
        // is this round's.
        json body = json::parse(service.requests().back()["body"].get<std::string>());
        EXPECT_EQ(body["PrinterConfiguration"],
                  json({{"Emulation", sent}, {"CharacterCode", 3}, {"Width", 576}}));
        // The bytes 1B 40 0A make 24 bits, which split into the 6-bit values 6, 52, 0 and 10,
        // written in Base64 as G, 0, A and K.
        EXPECT_EQ(body["SourceConfiguration"]["Base64String"], "G0AK");
        EXPECT_EQ(body["AllReceiptsConfiguration"], json({{"Key", "rkey-1"},
                                                          {"Session", "dsession-1"},
                                                          {"RetailerId", "R100"},
                                                          {"DeviceId", "D200"}}));
    }
}

TEST_F(AllReceiptsUploadTest, AStatusCodeIsSentUnchangedEvenWithoutACompletion) {
    registerDevice();
    service.setRules(json::parse(R"([{"path":"/Service1.svc/UpdateStatus001","status":204,
                                      "body":""}])"));
    SMCSAllReceipts::updateStatus(json(42), nullptr);
    Outcome outcome;
    SMCSAllReceipts::updateStatus(json("E-7"), recordInto(outcome));
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_EQ(outcome.status, 204);
    // The completion tells only about the second request; the first has none, so its arrival is
    // seen by counting requests at the service.
    ASSERT_TRUE(loop.runUntil([&] { return service.requests().size() == 2; }));
    std::vector<json> codes;
    for (const auto& r : service.requests()) {
        json body = json::parse(r["body"].get<std::string>());
        EXPECT_EQ(body["Key"], "rkey-1");
        EXPECT_EQ(body["Session"], "dsession-1");
        codes.push_back(body["Code"]);
    }
    // The two transfers run side by side and may arrive in either order. The number must still be
    // a number and the text a text.
    EXPECT_TRUE((codes == std::vector<json>{42, "E-7"} || codes == std::vector<json>{"E-7", 42}));
}

TEST_F(AllReceiptsUploadTest, AServerWithTheWrongCertificateFailsTheUpload) {
    registerDevice();
    // The settings still trust the shared service's certificate while the host becomes a second
    // double, so the TLS check must fail.
    httpsdouble::HttpsDouble impostor;
    ASSERT_TRUE(impostor.start());
    settings.deviceApiHost = impostor.origin();
    CloudServicesSettings::setCurrent(settings);
    Outcome outcome;
    SMCSAllReceipts::updateStatus("1", recordInto(outcome));
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_EQ(outcome.status, -1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, platform::urlErrorDomain);
    // The handshake breaks off before the request is sent, so the impostor records nothing.
    EXPECT_TRUE(impostor.requests().empty());
}
