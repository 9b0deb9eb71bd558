/*
 * Drives the receipt calls of the cashier web service against a scripted back end: requesting a
 * receipt by mail or phone, looking up the address of a receipt image, and downloading that image.
 * A typical test sets rules with answer(), makes a call whose completion is kept in a Received,
 * runs the loop until it is done, and then inspects the requests the double recorded. The tests
 * share the fixture's web service, which is logged in with "token-1" before each test. Login and
 * parameter failures of a receipt request complete inside the call, while image results arrive
 * later through the main queue.
 */
#include "payment/webservice/CurrentLocale.h"
#include "payment/webservice/ReceiptDownload.h"
#include "payment/webservice/WebServiceErrors.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "platform/ui/GraphicsContext.h"

using namespace payment;
using namespace payment::test;
using backenddouble::BackendDouble;
using nlohmann::json;
using platform::ui::Image;

namespace {

constexpr const char* receiptPath = "/receipts/TX-9.png";

// Renders 6 by 4 points at scale 1, so the image has exactly 6 by 4 pixels, all blue. The download
// test checks that size and reads a blue value of 255 back.
platform::Bytes receiptPNG() {
    return Image::render({6, 4}, 1,
                         [](platform::ui::GraphicsContext& context) {
                             context.fillRect({0, 0, 6, 4}, platform::ui::Color::rgb(0, 0, 1));
                         })
        ->pngData();
}

// Takes its argument by value, so the erase leaves the recorded call untouched. With the location
// gone, the remaining parameters can be compared exactly.
json withoutLocation(json params) {
    params.erase("location");
    return params;
}

// A missing error yields false, so expecting true also proves that an error was delivered.
bool isInvalidParameter(const std::optional<platform::Error>& error) {
    return error && error->is(NRVJSONWebServiceErrorDomain, 100);
}

} // namespace

class CashierReceiptTest : public CashierFixture {
protected:
    void SetUp() override {
        CashierFixture::SetUp();
        webService->setAccessToken("token-1");
    }
    void TearDown() override {
        // The count belongs to the class and not to one service, so a download left running would
        // still be counted in the next test. It has to reach zero before the base fixture is torn
        // down. EXPECT is used because an ASSERT would return early and skip the base TearDown.
        EXPECT_TRUE(loop.runUntil([] { return ReceiptDownload::inFlight() == 0; }));
        CashierFixture::TearDown();
    }

    std::string receiptURL() const { return backend().origin() + receiptPath; }
    void serveReceipt(const platform::Bytes& bytes) {
        answer({BackendDouble::bytesRule(receiptPath, bytes, "image/png")});
    }
    // Keeps a pinned, trusted environment but names other fingerprints.
    void pinOtherFingerprints(std::vector<std::string> pins) {
        // The pins are changed on a local configuration and take effect once it is set on the
        // service again.
        auto environment = webService->currentWebServiceConfiguration();
        environment.setPinnedFingerprints(std::move(pins));
        webService->setCurrentWebServiceConfiguration(environment);
    }

    // Wraps the plain recorder with a check that the completion runs on the main queue. The
    // Received has to outlive the call, because the completion writes into it.
    NRVCashierWebService::ImageCompletion onMainQueueInto(Received<Image::Ptr>& received) {
        return [into = keep(received)](Image::Ptr image, const auto& error) {
            EXPECT_TRUE(platform::mainQueue().isCurrent());
            into(std::move(image), error);
        };
    }
    Received<Image::Ptr> download(const std::optional<std::string>& url) {
        Received<Image::Ptr> received;
        webService->downloadReceiptFromURL(url, onMainQueueInto(received));
        // Nothing may complete inside the call itself, not even a refused address, so a caller can
        // rely on its completion running later.
        EXPECT_FALSE(received.done) << "completes through the main queue";
        EXPECT_TRUE(waitFor(received));
        return received;
    }
};

// One row of the request table: the call to make, the parameters expected besides the location,
// the back end's answer, and what the completion should receive. When both the id and the error
// code are empty, the call ends with neither.
struct ReceiptCase {
    const char* name;
    std::function<void(NRVCashierWebService&, NRVCashierWebService::TransactionIdCompletion)> call;
    json expectedParams;
    json rule;
    std::optional<long long> transactionId;
    std::optional<long> errorCode;
};

class ReceiptRequestTest : public CashierReceiptTest,
                           public ::testing::WithParamInterface<ReceiptCase> {};

TEST_P(ReceiptRequestTest, SendsTheTokenLocationAndAddressAndReadsTheTransactionId) {
    const auto& c = GetParam();
    answer({c.rule});
    Received<std::optional<long long>> received;
    c.call(*webService, keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_EQ(received.result, c.transactionId);
    // Turns the error into an optional code, so "no error" and "this code" are checked by one
    // comparison.
    EXPECT_EQ(received.error ? std::optional(received.error->code) : std::nullopt, c.errorCode);
    // Asserted rather than expected, because the lines below index the first call and would read
    // past the end if nothing had been sent.
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0]["method"], "requestReceipt");
    EXPECT_EQ(backend().requests()[0]["path"], "/api/0.1/payment");
    EXPECT_EQ(lastParams()["location"]["lat"], 52.5);
    // The comparison is exact, so an extra parameter fails the test just as a missing one does.
    EXPECT_EQ(withoutLocation(lastParams()), c.expectedParams);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ReceiptRequestTest,
    ::testing::Values(
        ReceiptCase{
            "ByParameters",
            [](NRVCashierWebService& service, auto completion) {
                service.requestReceiptForParameters(
                    {{"transaction_code", Value("TX-9")}, {"email", Value("a@b.example")}},
                    completion);
            },
            {{"accesstoken", "token-1"}, {"transaction_code", "TX-9"}, {"email", "a@b.example"}},
            BackendDouble::resultRule("requestReceipt", {{"transaction_id", 4711}}),
            4711,
            std::nullopt},
        ReceiptCase{
            "ByPhoneWithANonNumericId",
            [](NRVCashierWebService& service, auto completion) {
                // The empty mail address must not be sent as an empty "email", which is why the
                // expected parameters hold only the phone number. The answer carries the id as the
                // text "4711", which is not converted: the completion gets no id and no error.
                service.requestReceiptForTransactionCode("TX-9", "", "+4915112345678", completion);
            },
            {{"accesstoken", "token-1"}, {"transaction_code", "TX-9"}, {"phone", "+4915112345678"}},
            BackendDouble::resultRule("requestReceipt", {{"transaction_id", "4711"}}),
            std::nullopt,
            std::nullopt},
        ReceiptCase{"ByAddressRefused",
                    [](NRVCashierWebService& service, auto completion) {
                        // With both addresses given, both are sent. The refusal's code 30 reaches
                        // the completion as the error's code.
                        service.requestReceiptForTransactionCode("TX-9", "a@b.example",
                                                                 "+4915112345678", completion);
                    },
                    {{"accesstoken", "token-1"},
                     {"transaction_code", "TX-9"},
                     {"email", "a@b.example"},
                     {"phone", "+4915112345678"}},
                    BackendDouble::errorRule("requestReceipt", {{"code", 30}, {"message", "no"}}),
                    std::nullopt,
                    30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CashierReceiptTest, AReceiptWithoutCodeOrAddressFailsAtOnceAndSendsNothing) {
    // The first row has a code but neither mail nor phone, the second an address but no code.
    // Either gap is enough to refuse the request.
    const std::pair<const char*, const char*> cases[] = {{"TX-9", ""}, {"", "a@b.example"}};
    for (const auto& [code, email] : cases) {
        Received<std::optional<long long>> received;
        webService->requestReceiptForTransactionCode(code, email, "", keep(received));
        // Checked without running the loop, so the completion must have run inside the call.
        ASSERT_TRUE(received.done) << code;
        EXPECT_TRUE(isInvalidParameter(received.error));
        EXPECT_FALSE(received.result);
    }
    EXPECT_TRUE(backend().requests().empty());
    // A bad parameter must not be mistaken for a lost login, which would post the notification.
    EXPECT_EQ(tokenInvalidatedPosts, 0);
}

TEST_F(CashierReceiptTest, TheReceiptLoginGuardFailsAtOnceAndPostsTheNotification) {
    // Removes the token that SetUp stored, so the guard is met before anything is sent.
    webService->setAccessToken(std::nullopt);
    Received<std::optional<long long>> received;
    webService->requestReceiptForTransactionCode("TX-9", "a@b.example", "", keep(received));
    ASSERT_TRUE(received.done);
    EXPECT_TRUE(cashierWebService::isTokenExpiredError(*received.error));
    EXPECT_EQ(tokenInvalidatedPosts, 1);

    // No rule is set for this lookup, so its outcome is left unchecked. What matters is that it
    // was sent without a token and that the notification count stays at 1.
    Received<Image::Ptr> image;
    webService->getReceiptImageForTransactionCode("TX-9", std::nullopt, keep(image));
    ASSERT_TRUE(waitFor(image)) << "the image lookup needs no login";
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0]["method"], "receiptUrls");
    EXPECT_EQ(tokenInvalidatedPosts, 1);
}

TEST_F(CashierReceiptTest, AReceiptImageWithAnAddressIsFetchedWithoutAnyJsonRpcCall) {
    serveReceipt(receiptPNG());
    Received<Image::Ptr> received;
    // An empty code is accepted here because the address alone is enough to fetch the image.
    webService->getReceiptImageForTransactionCode("", receiptURL(), keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(received.error);
    ASSERT_TRUE(received.result);
    EXPECT_EQ(received.result->pixelWidth(), 6);
    EXPECT_EQ(received.result->pixelHeight(), 4);
    EXPECT_EQ(received.result->pixelAt(1, 1).b, 255);
    auto requests = backend().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "GET");
    EXPECT_EQ(requests[0]["path"], receiptPath);
    EXPECT_EQ(requests[0]["headers"]["Accept-Language"],
              CurrentLocale::acceptLanguageHeaderField());
    // The request list holds the plain GET as well, while calls() holds only JSON-RPC calls, so
    // one request and no calls means the lookup was skipped.
    EXPECT_TRUE(calls().empty());
}

TEST_F(CashierReceiptTest, AReceiptImageIsLookedUpByCodeThenFetched) {
    // Two rules are needed because the call runs in two stages: the lookup answers with an address
    // under "default", and the image is then fetched from that address.
    answer({BackendDouble::resultRule("receiptUrls", {{"default", receiptURL()}}),
            BackendDouble::bytesRule(receiptPath, receiptPNG(), "image/png")});
    Received<Image::Ptr> received;
    webService->getReceiptImageForTransactionCode("TX-9", std::nullopt, keep(received));
    ASSERT_TRUE(waitFor(received));
    EXPECT_FALSE(received.error);
    EXPECT_TRUE(received.result);
    auto requests = backend().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["path"], "/api/0.1/common");
    EXPECT_EQ(calls()[0]["method"], "receiptUrls");
    // The lookup works without a login but still sends the token when there is one.
    EXPECT_EQ(withoutLocation(calls()[0]["params"]),
              (json{{"accesstoken", "token-1"}, {"transaction_code", "TX-9"}}));
    EXPECT_EQ(requests[1]["path"], receiptPath);
}

TEST_F(CashierReceiptTest, ALookupWithoutAUsableAddressCompletesWithTheCallsError) {
    // The first three rows are successful answers whose "default" is empty, not an address, or
    // absent. They end with neither image nor error. Only the refused lookup passes its code, 30,
    // to the completion.
    struct Case {
        json rule;
        std::optional<long> errorCode;
    } cases[] = {
        {BackendDouble::resultRule("receiptUrls", {{"default", ""}}), std::nullopt},
        {BackendDouble::resultRule("receiptUrls", {{"default", "no address"}}), std::nullopt},
        {BackendDouble::resultRule("receiptUrls", {{"pdf", "https://x.example/r.pdf"}}),
         std::nullopt},
        {BackendDouble::errorRule("receiptUrls", {{"code", 30}, {"message", "no"}}), 30},
    };
    for (const auto& c : cases) {
        answer({c.rule});
        // Clears the record for each row, so the count of one below covers this row's lookup
        // alone.
        backend().clearRequests();
        Received<Image::Ptr> received;
        webService->getReceiptImageForTransactionCode("TX-9", std::nullopt, keep(received));
        ASSERT_TRUE(waitFor(received)) << c.rule;
        EXPECT_FALSE(received.result);
        EXPECT_EQ(received.error ? std::optional(received.error->code) : std::nullopt, c.errorCode)
            << c.rule;
        EXPECT_EQ(backend().requests().size(), 1u) << "nothing fetched for " << c.rule;
    }
}

TEST_F(CashierReceiptTest, AnImageLookupWithoutCodeOrCompletionSendsNothing) {
    Received<Image::Ptr> received;
    webService->getReceiptImageForTransactionCode("", std::nullopt, keep(received));
    EXPECT_FALSE(received.done) << "completes through the main queue";
    ASSERT_TRUE(waitFor(received));
    EXPECT_TRUE(isInvalidParameter(received.error));

    // Without a completion nobody could receive the image, so none of the three calls may start
    // any work.
    webService->getReceiptImageForTransactionCode("TX-9", std::nullopt, nullptr);
    webService->getReceiptImageForTransactionCode("", receiptURL(), nullptr);
    webService->downloadReceiptFromURL(receiptURL(), nullptr);
    // Runs whatever was queued, so that work merely postponed would show in the two checks below.
    loop.runPending();
    EXPECT_EQ(ReceiptDownload::inFlight(), 0u);
    EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CashierReceiptTest, OnlyHttpsAddressesAreFetched) {
    serveReceipt(receiptPNG());
    // Cuts the five letters of "https" and puts "http" in front, which gives the same server and
    // path without TLS.
    std::string plain = "http" + receiptURL().substr(5);
    // Covers no address, an empty one, other schemes, a bare path and an https address without a
    // host. The image is being served throughout, so a missing check would show up as a recorded
    // request.
    const std::optional<std::string> refused[] = {
        std::nullopt, "", plain, "file:///etc/passwd", "/receipts/TX-9.png", "https://"};
    for (const auto& url : refused) {
        auto received = download(url);
        EXPECT_TRUE(isInvalidParameter(received.error)) << url.value_or("(none)");
        EXPECT_FALSE(received.result);
    }
    EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CashierReceiptTest, BytesThatAreNoImageCompleteWithoutImageOrError) {
    // The reply still claims to be image/png, so it is the bytes and not the content type that
    // decide. The load itself succeeded, hence no error is reported.
    serveReceipt(platform::bytesOf("<html>not found</html>"));
    auto received = download(receiptURL());
    EXPECT_FALSE(received.result);
    EXPECT_FALSE(received.error);
    EXPECT_EQ(backend().requests().size(), 1u);
}

TEST_F(CashierReceiptTest, AFailedLoadCompletesWithTheLoadingError) {
    // Each row makes the load fail differently: the connection is dropped, or the reply is one
    // byte larger than the client accepts.
    struct Case {
        const char* name;
        json rule;
        long code;
    } cases[] = {
        {"lost connection",
         {{"path", receiptPath}, {"drop", true}},
         NRVURLErrorNetworkConnectionLost},
        {"over the size cap",
         {{"path", receiptPath}, {"size", platform::HttpsClient::maxReplyBytes + 1}},
         NRVURLErrorDataLengthExceedsMaximum},
    };
    for (const auto& c : cases) {
        answer({c.rule});
        auto received = download(receiptURL());
        EXPECT_FALSE(received.result) << c.name;
        ASSERT_TRUE(received.error) << c.name;
        EXPECT_TRUE(received.error->is(platform::urlErrorDomain, c.code))
            << c.name << ": " << received.error->description;
    }
}

TEST_F(CashierReceiptTest, AServerTheClientDoesNotTrustIsNeverAsked) {
    serveReceipt(receiptPNG());
    // An empty pin set is refused just like a fingerprint that does not match, so having no pins
    // does not mean accepting every server.
    const std::vector<std::string> pinSets[] = {
        {}, {"00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00 11 22 33"}};
    for (const auto& pins : pinSets) {
        pinOtherFingerprints(pins);
        auto received = download(receiptURL());
        EXPECT_FALSE(received.result);
        ASSERT_TRUE(received.error);
        EXPECT_TRUE(
            received.error->is(platform::urlErrorDomain, NRVURLErrorCancelledAuthentication))
            << received.error->description;
    }
    // The connection is given up before a request goes out, so the server never learns which
    // receipt was wanted.
    EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CashierReceiptTest, ADownloadTimesOutOnTheMainQueuesClock) {
    answer({{{"path", receiptPath}, {"delay", 1}, {"bytes", ""}}});
    Received<Image::Ptr> received;
    webService->downloadReceiptFromURL(receiptURL(), onMainQueueInto(received));
    // The request must have arrived before the clock is moved, so that the wait being timed has
    // really begun.
    ASSERT_TRUE(waitForRequests(1)) << "the main queue runs while the download waits";
    // Stops a tenth of a second short of the limit and then steps onto it, which pins the timeout
    // from both sides. The completion runs within the second step, without a further wait.
    loop.advance(platform::seconds(ReceiptDownload::timeoutInterval - 0.1));
    EXPECT_FALSE(received.done);
    loop.advance(platform::seconds(0.1));
    ASSERT_TRUE(received.done);
    EXPECT_FALSE(received.result);
    EXPECT_TRUE(received.error->is(platform::urlErrorDomain, NRVURLErrorTimedOut));
}
