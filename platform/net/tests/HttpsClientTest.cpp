/*
 * Exercises HttpsClient against a local HTTPS double that is started afresh for each fixture test.
 * A test sets the double's rules, performs a request through a client that trusts a chosen
 * certificate, then checks the reply and often what the double recorded. The record matters in the
 * refusal tests: an empty one shows that the request was never sent. Tests of send() also run a
 * HeadlessLoop, because completions arrive on the main queue.
 */
#include "platform/net/HttpsClient.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "tools/https-double/HttpsDouble.h"

#include <gtest/gtest.h>

using namespace platform;
using nlohmann::json;

namespace {

class HttpsClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    // Names the double's own certificate file as the authority, which is what lets a self-signed
    // certificate pass. Passing another double makes a client that should refuse this one.
    HttpsClient trusting(const httpsdouble::HttpsDouble& s) const {
        return HttpsClient(HttpsTrust{s.certificateFile(), {}});
    }
    HttpRequest request(const std::string& method, const std::string& path) const {
        HttpRequest r;
        r.method = method;
        r.url = server.origin() + path;
        return r;
    }

    httpsdouble::HttpsDouble server;
};

} // namespace

TEST_F(HttpsClientTest, APostCarriesItsHeadersAndBodyAndTheStatusComesBack) {
    server.setRules(json::parse(R"([{"method":"POST","path":"/upload","status":500,
                                     "body":{"ok":false}}])"));
    auto r = request("POST", "/upload");
    // The length is that of the body below: {"a":"b"} has 9 characters.
    r.headers = {{"Content-Type", "application/json"}, {"Content-Length", "9"}};
    r.body = R"({"a":"b"})";
    auto reply = trusting(server).perform(r);
    ASSERT_TRUE(reply) << reply.error().description;
    // An HTTP error status is still a reply: perform() succeeds and leaves the judgement to the
    // caller.
    EXPECT_EQ(reply->status, 500);
    EXPECT_EQ(json::parse(reply->body), json::parse(R"({"ok":false})"));
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["body"], R"({"a":"b"})");
    EXPECT_EQ(seen[0]["headers"]["Content-Type"], "application/json");
    EXPECT_EQ(seen[0]["headers"]["Content-Length"], "9");
    // The test did not set this header, so it shows what the client adds by itself.
    EXPECT_EQ(seen[0]["headers"]["Cache-Control"], "no-cache");
}

TEST_F(HttpsClientTest, AServerWithAnotherCertificateIsRefused) {
    httpsdouble::HttpsDouble other;
    ASSERT_TRUE(other.start());
    // The client trusts the certificate of the other double but talks to the fixture's, so the
    // handshake has to fail before a request is sent.
    auto reply = trusting(other).perform(request("GET", "/"));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().domain, urlErrorDomain);
    EXPECT_TRUE(server.requests().empty());
    auto systemTrust = HttpsClient().perform(request("GET", "/"));
    EXPECT_FALSE(systemTrust) << "a self-signed certificate passed the system's trust";
}

TEST_F(HttpsClientTest, ChainFingerprintsAreCheckedAfterTheTrustEvaluation) {
    server.setRules(json::array({{{"path", "/"}, {"body", "ok"}}}));
    auto pinned = server.chainFingerprints();
    ASSERT_EQ(pinned.size(), 1u);
    // Twenty two-digit numbers and the 19 blanks between them: 40 + 19 = 59.
    EXPECT_EQ(pinned[0].size(), 59u);
    auto reply =
        HttpsClient(HttpsTrust{server.certificateFile(), {}, pinned}).perform(request("GET", "/"));
    EXPECT_TRUE(reply) << reply.error().description;

    std::string other = "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00 11 22 33";
    // The accepted request above was recorded too; without clearing, the check for an empty record
    // below would fail.
    server.clearRequests();
    reply =
        HttpsClient(HttpsTrust{server.certificateFile(), {}, {other}}).perform(request("GET", "/"));
    ASSERT_FALSE(reply);
    // The authority file is the right one here, so the normal evaluation passes and the refusal
    // comes from the fingerprint list.
    EXPECT_EQ(reply.error().code, chainNotPinnedCode);
    EXPECT_TRUE(server.requests().empty()) << "the request went out before the pins were checked";
}

TEST_F(HttpsClientTest, AReplyOverTheCapFailsCleanly) {
    // One byte over the cap: 4 << 20 is 4194304, so the double sends 4194305.
    server.setRules(json::array({{{"path", "/big"}, {"size", HttpsClient::maxReplyBytes + 1}}}));
    auto reply = trusting(server).perform(request("GET", "/big"));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().description, "The server's reply is too large.");
}

TEST_F(HttpsClientTest, ASlowReplyEndsInTheTimeOut) {
    server.setRules(json::array({{{"path", "/slow"}, {"delay", 5}}}));
    auto r = request("GET", "/slow");
    r.timeout = milliseconds(500);
    auto reply = trusting(server).perform(r);
    ASSERT_FALSE(reply);
    // Neither of the client's own two codes but the transfer library's, here the one for a
    // time-out.
    EXPECT_EQ(reply.error().code, 28) << reply.error().description;
}

TEST_F(HttpsClientTest, SendCompletesOnTheMainQueue) {
    HeadlessLoop loop;
    server.setRules(json::array({{{"path", "/ping"}, {"status", 204}, {"body", ""}}}));
    bool done = false;
    // The completion writes to locals by reference, so the test must not return before it has run;
    // runUntil() below waits for that.
    trusting(server).send(request("GET", "/ping"), [&](const Result<HttpResponse>& reply) {
        EXPECT_TRUE(mainQueue().isCurrent());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 204);
        done = true;
    });
    EXPECT_TRUE(loop.runUntil([&] { return done; }));
}

TEST_F(HttpsClientTest, ACancelledTransferEndsWithoutItsReply) {
    HeadlessLoop loop;
    server.setRules(json::array({{{"path", "/slow"}, {"delay", 3}}}));
    auto r = request("GET", "/slow");
    r.cancelled = std::make_shared<std::atomic<bool>>(false);
    std::optional<Error> failure;
    // A reply that arrives after all also sets failure, so the loop ends either way and the code
    // check below decides.
    trusting(server).send(
        r, [&](const Result<HttpResponse>& reply) { failure = reply ? Error() : reply.error(); });
    // Waits until the double has seen the request, so that the flag stops a transfer under way and
    // not one that has yet to start.
    ASSERT_TRUE(loop.runUntil([&] { return server.requests().size() == 1; }));
    // The request was copied into send(), but both copies share this flag through the shared_ptr.
    r.cancelled->store(true);
    ASSERT_TRUE(loop.runUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(failure->code, 42) << failure->description;
    // The completion may run before the transfer's thread is done, so the count is awaited
    // separately.
    EXPECT_TRUE(loop.runUntil([] { return HttpsClient::transfersInFlight() == 0; }));
}

TEST(HttpsClientEncoding, QueryComponentsEscapeEveryReservedCharacter) {
    // A blank becomes %20 and not a plus sign, and a literal plus is escaped as %2B.
    EXPECT_EQ(HttpsClient::percentEncode("a&b=c+d/e?f g"), "a%26b%3Dc%2Bd%2Fe%3Ff%20g");
    EXPECT_EQ(HttpsClient::percentEncode("Az09-._~"), "Az09-._~");
    // Escaping works on bytes: one accented letter of two UTF-8 bytes gives two escapes.
    EXPECT_EQ(HttpsClient::percentEncode("\xC3\xA9"), "%C3%A9");
}
