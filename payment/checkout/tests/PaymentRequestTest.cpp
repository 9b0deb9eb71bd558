/*
 * Exercises building, parsing and reporting back payment requests, plus two helpers around them.
 * Requests are made either from values or from an incoming URL, and the tests compare the URLs
 * they produce, character by character, with expected strings. Nothing is really launched: the
 * fixture installs a recording opener as the process-wide shared URLOpener, so code under test
 * that opens a URL ends up in a list the test can read. The rejection tests also run a headless UI
 * host, whose pending work must be run before looking for an alert. The last two tests need no
 * opener and stand outside the fixture.
 */
#include "payment/checkout/KLVPaymentRequest.h"
#include "payment/checkout/KLVRoruvediMigrationRequest.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "payment/webservice/URLExtensions.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/Driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace payment {
namespace {

// The desktop side of opening URLs: records what it was asked to open.
class RecordingOpener : public platform::URLOpener {
public:
    // Answer given by both calls. A URL is recorded even when this is false, so a refused open
    // still shows up in the lists.
    bool accepts = true;
    std::vector<std::string> asked;
    std::vector<std::string> opened;

    bool canOpenURL(const platform::URL& url) override {
        asked.push_back(url.absoluteString());
        return accepts;
    }
    bool openURL(const platform::URL& url) override {
        opened.push_back(url.absoluteString());
        return accepts;
    }
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from void
// functions. The argument of value_or is evaluated on every call, so the fallback "invalid:" must
// itself always parse.
platform::URL url(const std::string& text) {
    auto parsed = platform::URL::fromString(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(*platform::URL::fromString("invalid:"));
}

// The optional is passed on unopened, since the request factory takes an optional amount and is
// itself tested with a missing one.
std::optional<Decimal> amount(const std::string& text) {
    return Decimal::parse(text);
}

// The amount has one decimal on purpose: launch URLs are expected to show it as 12.50.
KLVPaymentRequest::Ptr coffeeRequest() {
    return KLVPaymentRequest::paymentRequestWithAmount(amount("12.5"), "EUR", std::nullopt, "k");
}

// Every field the launch URL carries.
KLVPaymentRequest::Ptr fullRequest() {
    // The values hold characters that would break a query if left raw, such as "&" in the title,
    // "+" in the mail address and phone number, and "?" and "=" in a callback.
    auto request = KLVPaymentRequest::paymentRequestWithAmount(amount("1234567.89"), "EUR",
                                                               "Coffee & cake", "aff key");
    request->setCallbackURLSuccess(url("myapp://done?ok=1"));
    request->setCallbackURLFailure(url("myapp://failed"));
    request->setReceiptEmailAddress("a+b@example.com");
    request->setReceiptPhoneNumber("+49 170 1234");
    request->setSkipScreenOptions(KLVSkipScreenOptionSuccess);
    request->setForeignTransactionID("order/17");
    // The value comes first and the key second, so this one travels as klvprtag-colour=blue.
    request->addTag("blue", "colour");
    request->addTag("main street", "shop");
    return request;
}

// gtest builds a new fixture for each test, so the recorded lists start empty. Resetting the
// shared opener in TearDown keeps one test's recorder from reaching the next.
struct PaymentRequestTest : ::testing::Test {
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();

    void SetUp() override { platform::URLOpener::setShared(opener); }
    void TearDown() override { platform::URLOpener::setShared(nullptr); }
};

// Fields that were not set are left out entirely rather than sent empty. Both open calls build the
// same query and differ only in the scheme.
TEST_F(PaymentRequestTest, LaunchURLOfTheSmallestRequestHoldsOnlyAmountCurrencyAndKey) {
    auto request = coffeeRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->urlToLaunchKelvoMerchantApp()->absoluteString(),
              "kelvomerchant://pay/1.0?amount=12.50&currency=EUR&affiliate-key=k");
    EXPECT_TRUE(request->openKelvoMerchantApp());
    EXPECT_TRUE(request->openKelvoMerchantTestApp());
    EXPECT_EQ(opener->opened,
              (std::vector<std::string>{
                  "kelvomerchant://pay/1.0?amount=12.50&currency=EUR&affiliate-key=k",
                  "kelvomerchanttest://pay/1.0?amount=12.50&currency=EUR&affiliate-key=k"}));
}

// The order is part of the expectation and does not follow the order of the setters: callbackfail
// comes before callbacksuccess, although fullRequest sets success first.
TEST_F(PaymentRequestTest, LaunchURLCarriesEveryFieldInOrderEscaped) {
    const std::string query =
        "pay/1.0?amount=1234567.89&currency=EUR&affiliate-key=aff%20key"
        "&title=Coffee%20%26%20cake&callbackfail=myapp%3A%2F%2Ffailed"
        "&callbacksuccess=myapp%3A%2F%2Fdone%3Fok%3D1&receipt-email=a%2Bb%40example.com"
        "&receipt-mobilephone=%2B49%20170%201234&skip-screen-success=1"
        "&foreign-tx-id=order%2F17&klvprtag-colour=blue&klvprtag-shop=main%20street";
    auto request = fullRequest();
    EXPECT_EQ(request->urlToLaunchKelvoMerchantApp()->absoluteString(), "kelvomerchant://" + query);
    EXPECT_EQ(request->urlToLaunchKelvoMerchantAppBeta()->absoluteString(),
              "kelvomerchantbeta://" + query);
    EXPECT_EQ(request->urlToLaunchKelvoMerchantAppAlpha()->absoluteString(),
              "kelvomerchantalpha://" + query);
}

// A refused value gives a null pointer, not an exception. The amount must be present and above
// zero, the currency three characters long and the key non-empty.
TEST_F(PaymentRequestTest, FactoryRefusesUnreasonableValues) {
    struct Case {
        std::optional<Decimal> amount;
        std::string currency;
        std::string key;
        bool made;
    };
    // "€$£" takes six bytes in UTF-8 but is accepted, so the currency length is counted in
    // characters, and they need not be letters.
    const Case cases[] = {
        {amount("0.01"), "EUR", "k", true}, {amount("12"), "€$£", "k", true},
        {std::nullopt, "EUR", "k", false},  {amount("0"), "EUR", "k", false},
        {amount("-1"), "EUR", "k", false},  {amount("5"), "EU", "k", false},
        {amount("5"), "EURO", "k", false},  {amount("5"), "", "k", false},
        {amount("5"), "EUR", "", false},
    };
    for (const auto& c : cases) {
        auto request =
            KLVPaymentRequest::paymentRequestWithAmount(c.amount, c.currency, std::nullopt, c.key);
        EXPECT_EQ(request != nullptr, c.made) << c.currency << " " << c.key;
    }
}

// Scheme and host match regardless of case, and the /1.0 path may be missing. The amount may use
// an exponent, as in 1e1, but must still be a number above zero.
TEST_F(PaymentRequestTest, ParsesIncomingURLsOfEveryFlavourAndRefusesOthers) {
    struct Case {
        std::string url;
        bool made;
    };
    const Case cases[] = {
        {"kelvomerchant://pay?amount=12.5&currency=EUR&affiliate-key=k", true},
        {"KELVOMERCHANT://PAY?amount=12.5&currency=EUR&affiliate-key=k", true},
        {"kelvomerchanttest://pay/1.0?amount=1e1&currency=EUR&affiliate-key=k", true},
        {"myapp://pay?amount=12.5&currency=EUR&affiliate-key=k", false},
        {"kelvomerchant://migration?amount=12.5&currency=EUR&affiliate-key=k", false},
        {"kelvomerchant://pay", false},
        {"kelvomerchant://pay?amount=&currency=EUR&affiliate-key=k", false},
        {"kelvomerchant://pay?amount=abc&currency=EUR&affiliate-key=k", false},
        {"kelvomerchant://pay?amount=0&currency=EUR&affiliate-key=k", false},
        {"kelvomerchant://pay?amount=-3&currency=EUR&affiliate-key=k", false},
        {"kelvomerchant://pay?amount=3&currency=EURO&affiliate-key=k", false},
        {"kelvomerchant://pay?amount=3&currency=EUR", false},
        {"kelvomerchant://pay?amount=3&currency=EUR&affiliate-key=", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KLVPaymentRequest::paymentRequestWithURL(url(c.url)) != nullptr, c.made) << c.url;
    }
}

TEST_F(PaymentRequestTest, LaunchURLParsesBackIntoTheSameRequest) {
    auto sent = fullRequest();
    auto received = KLVPaymentRequest::paymentRequestWithURL(*sent->urlToLaunchKelvoMerchantApp());
    ASSERT_TRUE(received);
    // Equality leaves some fields out, the receipt mail address among them, so the fields are also
    // checked one by one below.
    EXPECT_TRUE(*received == *sent);
    EXPECT_EQ(received->amount()->toString(), "1234567.89");
    EXPECT_EQ(received->title(), "Coffee & cake");
    EXPECT_EQ(received->affiliateKey(), "aff key");
    EXPECT_EQ(received->callbackURLSuccess()->absoluteString(), "myapp://done?ok=1");
    EXPECT_EQ(received->receiptEmailAddress(), "a+b@example.com");
    EXPECT_EQ(received->receiptPhoneNumber(), "+49 170 1234");
    EXPECT_EQ(received->foreignTransactionID(), "order/17");
    EXPECT_EQ(received->skipScreenOptions(), 1u);
    EXPECT_EQ(received->tagsDictionary(),
              (KLVPaymentRequest::Tags{{"colour", "blue"}, {"shop", "main street"}}));
    // The launch URL carries no status, so a parsed request starts at 0.
    EXPECT_EQ(received->requestStatus(), 0);
}

// An unescaped "+" in a value reads as a blank, which is why a literal plus has to travel as %2B.
// A skip flag of 0 counts as not set, and a tag prefix that appears twice is removed twice,
// leaving "x".
TEST_F(PaymentRequestTest, ParsesSkipFlagAndPlusAsBlank) {
    auto request = KLVPaymentRequest::paymentRequestWithURL(
        url("kelvomerchant://pay?amount=2&currency=CHF&affiliate-key=k&title=two+coffees"
            "&skip-screen-success=0&klvprtag-klvprtag-x=y"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->title(), "two coffees");
    EXPECT_EQ(request->skipScreenOptions(), 0u);
    EXPECT_EQ(request->tagsDictionary(), (KLVPaymentRequest::Tags{{"x", "y"}}));
}

// An empty value or an empty key makes addTag do nothing. Without tags both dictionaries are
// nullopt rather than empty maps. Tags may be added with or without the prefix; the launch URL
// carries it exactly once.
TEST_F(PaymentRequestTest, TagsLoseThePrefixAndEmptyOnesAreIgnored) {
    auto request = coffeeRequest();
    EXPECT_EQ(request->tagDictionaryWithPrefix(), std::nullopt);
    request->addTag("", "shop");
    request->addTag("x", "");
    EXPECT_EQ(request->tagsDictionary(), std::nullopt);
    request->addTag("berlin", "klvprtag-shop");
    EXPECT_EQ(request->tagsDictionary(), (KLVPaymentRequest::Tags{{"shop", "berlin"}}));
    EXPECT_EQ(request->tagDictionaryWithPrefix(),
              (KLVPaymentRequest::Tags{{"klvprtag-shop", "berlin"}}));
    EXPECT_EQ(request->urlToLaunchKelvoMerchantApp()->absoluteString(),
              "kelvomerchant://pay/1.0?amount=12.50&currency=EUR&affiliate-key=k"
              "&klvprtag-shop=berlin");
}

// The prefix is removed anywhere in the key and repeatedly until none is left. Taking klvprtag-
// out of "klvprklvprtag-tag-till" joins the rest into "klvprtag-till", and a second pass leaves
// "till". Otherwise the key would change again on parsing and the round trip at the end would not
// match.
TEST_F(PaymentRequestTest, TagKeysKeepNoPrefixEvenWhereRemovingOneJoinsAnother) {
    auto request = coffeeRequest();
    request->addTag("1", "myklvprtag-shop");
    request->addTag("2", "klvprklvprtag-tag-till");
    EXPECT_EQ(request->tagsDictionary(), (KLVPaymentRequest::Tags{{"myshop", "1"}, {"till", "2"}}));
    auto back = KLVPaymentRequest::paymentRequestWithURL(*request->urlToLaunchKelvoMerchantApp());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tagsDictionary(), request->tagsDictionary());
}

// Status 6 goes to the success callback and the other listed values to the failure one. Status 1
// is reported as invalidstate, while 0, 3 and 5 are reported as failed. Status 7 still opens the
// failure callback but carries no klv-status.
TEST_F(PaymentRequestTest, StatusGoesToTheCallbackOfItsOutcome) {
    struct Case {
        int32_t status;
        std::string opened;
    };
    // Parameters join an existing query with "&", as after ?a=b, or start one with "?". They go in
    // front of a fragment, so #top stays at the end.
    const std::string rest = "&klv-message=Paid%20%26%20done&klv-tx-code=TX%2B1&foreign-tx-id=o1";
    const Case cases[] = {
        {6, "myapp://ok?a=b&klv-status=success" + rest},
        {1, "myapp://fail?klv-status=invalidstate" + rest + "#top"},
        {3, "myapp://fail?klv-status=failed" + rest + "#top"},
        {0, "myapp://fail?klv-status=failed" + rest + "#top"},
        {5, "myapp://fail?klv-status=failed" + rest + "#top"},
        {7, "myapp://fail?klv-message=Paid%20%26%20done&klv-tx-code=TX%2B1&foreign-tx-id=o1#top"},
    };
    for (const auto& c : cases) {
        auto request = coffeeRequest();
        request->setCallbackURLSuccess(url("myapp://ok?a=b"));
        request->setCallbackURLFailure(url("myapp://fail#top"));
        request->setCallBackMessage("Paid & done");
        request->setTransactionCode("TX+1");
        request->setForeignTransactionID("o1");
        request->setRequestStatus(c.status);
        // The opener is shared by all cases of the loop, so the URL of the previous case has to go
        // before the comparison.
        opener->opened.clear();
        EXPECT_TRUE(request->openCallbackURLWithStatus());
        EXPECT_EQ(opener->opened, std::vector<std::string>{c.opened}) << c.status;
    }
}

// With no message, transaction code or foreign ID, only klv-status is added. A missing callback
// gives nullopt, and opening then returns false without asking the opener.
TEST_F(PaymentRequestTest, StatusAloneWhenThereIsNothingElseToReport) {
    auto request = coffeeRequest();
    request->setRequestStatus(6);
    EXPECT_EQ(request->urlByAppendingStatusToURL(std::nullopt), std::nullopt);
    EXPECT_EQ(request->urlByAppendingStatusToURL(url("myapp://r"))->absoluteString(),
              "myapp://r?klv-status=success");
    EXPECT_FALSE(request->openCallbackURLWithStatus());
    EXPECT_TRUE(opener->opened.empty());
}

// Callbacks are limited to schemes an app can claim for itself. Web, file, script and mail schemes
// are refused, as are the merchant app's own, whatever their case. The form without a host,
// com.example.till:/paid, is allowed.
TEST_F(PaymentRequestTest, TransactionCodeNeverGoesToASharedOrOwnScheme) {
    struct Case {
        std::string callback;
        bool allowed;
    };
    const Case cases[] = {
        {"myapp://done", true},
        {"com.example.till:/paid", true},
        {"https://collector.example/steal", false},
        {"HTTP://collector.example/steal", false},
        {"file:///tmp/x", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"kelvomerchant://pay?amount=1", false},
        {"KelvoMerchantBeta://pay", false},
    };
    for (const auto& c : cases) {
        auto request = coffeeRequest();
        request->setTransactionCode("TX1");
        request->setRequestStatus(6);
        request->setCallbackURLSuccess(url(c.callback));
        // The setter takes the URL in every case; the refusal shows only when the callback with
        // status is built.
        EXPECT_EQ(request->callbackURLWithStatus().has_value(), c.allowed) << c.callback;

        // For an incoming URL the same rule refuses the whole request instead of dropping just the
        // callback. The callback is escaped so that it stays a single query value.
        auto incoming = KLVPaymentRequest::paymentRequestWithURL(
            url("kelvomerchant://pay?amount=1&currency=EUR&affiliate-key=k&callbackfail=" +
                KLVStringByEscapingForURLArgument(c.callback)));
        EXPECT_EQ(incoming != nullptr, c.allowed) << c.callback;
    }
    EXPECT_TRUE(opener->opened.empty());
}

// handleRejection sets status 1 and a fixed message itself, then opens the failure callback. As
// the opener accepts, the caller has been told and no alert is due.
TEST_F(PaymentRequestTest, RejectionReportsInvalidStateToTheCaller) {
    platform::ui::HeadlessHost host;
    platform::ui::test::Driver driver{host};
    auto request = coffeeRequest();
    request->setCallbackURLFailure(url("myapp://fail"));
    request->handleRejection();
    EXPECT_EQ(request->requestStatus(), 1);
    EXPECT_EQ(opener->opened,
              std::vector<std::string>{"myapp://fail?klv-status=invalidstate&klv-message=This%20"
                                       "payment%20cannot%20be%20accepted%20at%20the%20moment."});
    // Runs queued UI work first; without this, a missing alert would prove nothing.
    host.runPending();
    EXPECT_EQ(driver.visibleAlert(), nullptr);
}

TEST_F(PaymentRequestTest, RejectionShowsAnAlertWhenTheCallerCannotBeReached) {
    platform::ui::HeadlessHost host;
    platform::ui::test::Driver driver{host};
    host.setRootViewController(std::make_shared<platform::ui::ViewController>());
    // Makes opening the failure callback fail, which is what leads handleRejection to fall back to
    // an alert with the same message.
    opener->accepts = false;
    auto request = coffeeRequest();
    request->setCallbackURLFailure(url("myapp://fail"));
    request->handleRejection();
    host.runPending();
    auto* alert = driver.visibleAlert();
    // ASSERT stops the test here, as the lines below dereference the pointer.
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Payment not possible");
    EXPECT_EQ(alert->message(), "This payment cannot be accepted at the moment.");
    EXPECT_TRUE(driver.pressAlertButton("OK"));
}

// Amounts compare by value, so 12.5 equals 12.50, and the receipt mail address plays no part. Keys
// are case-sensitive: "k" differs from "K".
TEST_F(PaymentRequestTest, EqualityComparesAmountCurrencyKeyTitleAndCallbacks) {
    auto base = coffeeRequest();
    auto same =
        KLVPaymentRequest::paymentRequestWithAmount(amount("12.50"), "EUR", std::nullopt, "k");
    same->setReceiptEmailAddress("ignored@example.com");
    EXPECT_TRUE(*base == *same);

    auto titled = coffeeRequest();
    titled->setTitle("Tea");
    auto otherTitle = coffeeRequest();
    otherTitle->setTitle("Coffee");
    auto called = coffeeRequest();
    called->setCallbackURLSuccess(url("myapp://ok"));
    auto otherKey =
        KLVPaymentRequest::paymentRequestWithAmount(amount("12.5"), "EUR", std::nullopt, "K");
    for (const auto& different : {titled, called, otherKey}) {
        EXPECT_FALSE(*base == *different);
    }
    // Covers two titles that are both set but differ; the loop above only compares a set title
    // with a missing one.
    EXPECT_FALSE(*titled == *otherTitle);
}

// The key is replaced by three asterisks before the query is escaped, hence %2A%2A%2A, and the
// word "scheme" stands where a launch URL has its real scheme. Only fragments of the text are
// matched, so what lies between them is left open.
TEST_F(PaymentRequestTest, DescriptionMasksTheAffiliateKey) {
    auto request =
        KLVPaymentRequest::paymentRequestWithAmount(amount("3"), "EUR", std::nullopt, "secret-k");
    std::string text = request->description();
    EXPECT_NE(text.find("<KLVPaymentRequest: "), std::string::npos);
    EXPECT_NE(text.find(" scheme://pay/1.0?amount=3.00&currency=EUR&affiliate-key=%2A%2A%2A"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("secret"), std::string::npos);
}

// The check for the app asks about the bare scheme and opens nothing. Both calls pass on the
// opener's answer, as the second half shows by turning it to false.
TEST_F(PaymentRequestTest, MerchantAppAndItsStorePageGoThroughTheOpener) {
    EXPECT_TRUE(KLVPaymentRequest::canOpenKelvoMerchantApp());
    EXPECT_EQ(opener->asked, std::vector<std::string>{"kelvomerchant://"});
    EXPECT_TRUE(KLVPaymentRequest::showKelvoMerchantInAppStore());
    EXPECT_EQ(opener->opened, std::vector<std::string>{KLVPaymentRequest::merchantAppStoreURL()});
    opener->accepts = false;
    EXPECT_FALSE(KLVPaymentRequest::canOpenKelvoMerchantApp());
    EXPECT_FALSE(KLVPaymentRequest::showKelvoMerchantInAppStore());
}

// A number, a null and a missing key all give nullopt; values are not converted to text. The same
// holds when the JSON is an array instead of an object.
TEST(PaymentRequestHelpers, StringFromDictionaryOnlyForStrings) {
    Json dict = {{"name", "Ann"}, {"count", 3}, {"none", nullptr}};
    EXPECT_EQ(KLVStringFromDictForKey(dict, "name"), "Ann");
    for (const auto* key : {"count", "none", "missing"}) {
        EXPECT_EQ(KLVStringFromDictForKey(dict, key), std::nullopt) << key;
    }
    EXPECT_EQ(KLVStringFromDictForKey(Json::array({"name"}), "name"), std::nullopt);
}

// The mail is optional: a migration URL without it still makes a request, with nullopt as its
// address. As in payment URLs, case in scheme and host is ignored and "+" reads as a blank, so a+b
// arrives as "a b".
TEST(MigrationRequest, ReadsTheMailOfMigrationURLsOnly) {
    struct Case {
        std::string url;
        bool made;
        std::optional<std::string> mail;
    };
    const Case cases[] = {
        {"kelvomerchant://migration?mail=ann%40example.com", true, "ann@example.com"},
        {"KelvoMerchantAlpha://MIGRATION?mail=a+b", true, "a b"},
        {"kelvomerchant://migration", true, std::nullopt},
        {"kelvomerchant://migration?other=1", true, std::nullopt},
        {"kelvomerchant://pay?mail=ann", false, std::nullopt},
        {"myapp://migration?mail=ann", false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto request = KLVRoruvediMigrationRequest::migrationRequestWithURL(url(c.url));
        ASSERT_EQ(request != nullptr, c.made) << c.url;
        // Refused URLs have no request to read, so their expected mail is never looked at.
        if (request) {
            EXPECT_EQ(request->emailAddress(), c.mail) << c.url;
        }
    }
}

} // namespace
} // namespace payment
