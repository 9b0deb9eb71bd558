/*
 * Checks how often each cashier call is sent when the back end takes the request but its answer is
 * lost. A table holds one row for each call, with the number of sends expected and whether the
 * call is a declared read; a single parameterised test runs them all. The double drops the
 * connection, the test moves the virtual clock past the client's retry delays until the completion
 * runs, then counts the sends and looks at the kind of error. A new client call belongs in the
 * table, since nothing here finds calls by itself.
 */
#include "payment/webservice/WebServiceErrors.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "payment/webservice/tests/CatalogueRecords.h"
#include "platform/ui/GraphicsContext.h"

#include <algorithm>

using namespace payment;
using namespace payment::test;
using nlohmann::json;

namespace {

using Service = NRVCashierWebService;
using Done = std::function<void(const std::optional<platform::Error>&)>;

// A completion of any of the client's shapes that hands on its error.
auto finish(Done done) {
    // The client's completions differ in the number and types of their arguments, so this takes
    // any list and picks out the argument whose type is exactly an optional platform::Error. The
    // if constexpr is needed because the other arguments could not be assigned to error and would
    // not compile. The fold visits the arguments from left to right, and done runs once after it,
    // with an empty error when the call succeeded.
    return [done](auto&&... args) {
        std::optional<platform::Error> error;
        auto take = [&error](const auto& arg) {
            if constexpr (std::is_same_v<std::decay_t<decltype(arg)>,
                                         std::optional<platform::Error>>) {
                error = arg;
            }
        };
        (take(args), ...);
        done(error);
    };
}

KLVCheckoutRequest requestFor(const char* total) {
    KLVCheckoutRequest request;
    request.setTotalAmount(Decimal::parse(total));
    request.setTitle("Coffee");
    return request;
}

std::shared_ptr<NRVJSCheckoutResult> checkoutResult(const char* status) {
    return NRVJSCheckoutResult::initWithJson(
        json{{"transaction_id", 5}, {"status", status}, {"client_unique_id", "client-5"}});
}

// Drawn in memory, so the upload rows need no image file on disk.
platform::ui::Image::Ptr picture() {
    return platform::ui::Image::render({8, 8}, 1, [](platform::ui::GraphicsContext& context) {
        context.fillRect({0, 0, 8, 8}, platform::ui::Color::red());
    });
}

struct RepeatCase {
    const char* name;
    std::function<void(Service&, Done)> call;
    // How often the double sees the call when every answer is lost: once for anything that
    // creates, sends or changes, the first send and its retries for a declared read.
    size_t sends;
    // Kept apart from sends because the two do not follow from each other: the token check is a
    // read that goes out once, while a tutorial step goes out 4 times. This flag decides which
    // kind of error is expected at the end.
    bool read = false;
};

// The name becomes part of the test's name, so GoogleTest needs it to be unique and made of
// letters, digits or underscores. A 2 stands for the first send and one retry, and a 1 for no
// retry at all.
const RepeatCase repeatCases[] = {
    {"Login", [](Service& s, Done d) { s.loginWithUsername("ada", "pw", false, finish(d)); }, 2,
     true},
    {"LoginWithToken", [](Service& s, Done d) { s.loginWithToken("tok", finish(d)); }, 2, true},
    {"Logout", [](Service& s, Done d) { s.logoutWithCompletionBlock(finish(d)); }, 1},
    {"TokenCheck",
     [](Service& s, Done d) { s.checkIfAccessTokenIsValidWithCompletionBlock(finish(d)); }, 1,
     true},
    {"Otp", [](Service& s, Done d) { s.acquireAuthenticationTokenWithCompletionBlock(finish(d)); },
     1},
    {"CheckoutFlow",
     [](Service& s, Done d) { s.checkoutFlowWithCheckoutRequest(requestFor("5"), finish(d)); }, 1},
    {"Checkout",
     [](Service& s, Done d) {
         s.checkoutForPaymentType(NRVCheckoutPaymentTypeCash, requestFor("5"), "client-1", nullptr,
                                  std::nullopt, std::nullopt, finish(d));
     },
     1},
    {"ConfirmCheckout",
     [](Service& s, Done d) { s.confirmCheckoutResult(checkoutResult("20"), finish(d)); }, 1},
    {"CancelCheckout",
     [](Service& s, Done d) {
         s.cancelCheckoutWithCheckoutResult(checkoutResult("30"), finish(d));
     },
     1},
    {"TransactionStatus",
     [](Service& s, Done d) { s.getTransactionStatusForClientUniqueId("client-1", finish(d)); }, 2,
     true},
    {"EcommerceCheckout",
     [](Service& s, Done d) {
         s.ecommerceCheckoutWithCardHoldeName("Ada", "4111111111111111", "12/30", "123", "item-1",
                                              "session-1", finish(d));
     },
     1},
    {"GatewayCheckout",
     [](Service& s, Done d) {
         s.checkoutTxGwWithRequest(requestFor("5"), "client-1", false, finish(d));
     },
     1},
    {"GatewayStep",
     [](Service& s, Done d) {
         s.requestToTxGwWithEndpointName("emv", "process", "client-1",
                                         NamedParameters{{"step", Value("arqc")}}, finish(d));
     },
     1},
    {"QualityLog",
     [](Service& s, Done d) {
         s.logQualityIndicators(json{{"rssi", -60}}, "pinplus#setup#success", finish(d));
     },
     1},
    {"FirmwareUpdate",
     [](Service& s, Done d) {
         s.getFirmwareUpdateForReaderDict(json{{"serial", "R-1"}}, finish(d));
     },
     2, true},
    {"SignupFirstStep",
     [](Service& s, Done d) {
         // The same client method fills two rows. Without form results it only asks for the first
         // step and may be repeated; with a filled form, as in the next row, it hands data over
         // and goes out once.
         s.getNextStepsWithFormResults(std::nullopt, nullptr, std::nullopt, finish(d));
     },
     2, true},
    {"SignupFilledForm",
     [](Service& s, Done d) {
         s.getNextStepsWithFormResults(json{{"name", "Ada"}}, nullptr, "session-1", finish(d));
     },
     1},
    {"UploadIdImage",
     [](Service& s, Done d) { s.uploadIdImage(picture(), "id_front", "session-1", finish(d)); }, 1},
    {"ActivateAccount", [](Service& s, Done d) { s.submitActivationCode("123456", finish(d)); }, 1},
    {"Details", [](Service& s, Done d) { s.getDetailsWithCompletionBlock(finish(d)); }, 2, true},
    {"UpdateDetails",
     [](Service& s, Done d) {
         s.updateDetails(nullptr, nullptr, nullptr, std::nullopt, json{{"a", 1}}, finish(d));
     },
     1},
    {"TutorialStep",
     [](Service& s, Done d) {
         // This call has a longer retry run than the other reads: the first send and three more.
         s.merchantTutorialUpdateWithParams(NamedParameters{{"step", Value("x")}}, finish(d));
     },
     4, true},
    {"Shelves", [](Service& s, Done d) { s.getShelfDetailsForIds(std::nullopt, finish(d)); }, 2,
     true},
    {"CreateShelf", [](Service& s, Done d) { s.createShelfWithName("Drinks", finish(d)); }, 1},
    {"UpdateShelf",
     [](Service& s, Done d) { s.updateShelf(NRVJSShelf::initWithJson(shelfJson), finish(d)); }, 1},
    {"DeleteShelf", [](Service& s, Done d) { s.deleteShelfForIdentifier(3, finish(d)); }, 1},
    {"CreateProduct",
     [](Service& s, Done d) {
         s.createProduct(NRVJSProduct::productWithTitle("Tea", "Green"), 3, finish(d));
     },
     1},
    {"UpdateProduct",
     [](Service& s, Done d) { s.updateProduct(NRVJSProduct::initWithJson(teaJson), finish(d)); },
     1},
    {"DeleteProduct", [](Service& s, Done d) { s.deleteProductWithId(11, finish(d)); }, 1},
    {"AddPicture", [](Service& s, Done d) { s.addImageData(picture()->pngData(), 11, finish(d)); },
     1},
    {"Vats", [](Service& s, Done d) { s.getVatsWithCompletionBlock(finish(d)); }, 2, true},
    {"CreateVat",
     [](Service& s, Done d) {
         s.createVat(NRVJSVat::vatWithLabel("Reduced", *Decimal::parse("7")), finish(d));
     },
     1},
    {"UpdateVat",
     [](Service& s, Done d) { s.updateVat(NRVJSVat::initWithJson(vatJson), finish(d)); }, 1},
    {"DeleteVat", [](Service& s, Done d) { s.deleteVatWithIdentifier(7, finish(d)); }, 1},
    {"CreatePrice",
     [](Service& s, Done d) {
         s.createPrice(NRVJSPrice::priceWithLabel("Large", "3.00"),
                       NRVJSProduct::initWithJson(teaJson), finish(d));
     },
     1},
    {"UpdatePrice",
     [](Service& s, Done d) {
         s.updatePrice(NRVJSPrice::initWithJson(json{{"id", 21}, {"net", "2.80"}}), finish(d));
     },
     1},
    {"DeletePrice", [](Service& s, Done d) { s.deletePriceWithIdentifier(21, finish(d)); }, 1},
    {"ReceiptByEmail",
     [](Service& s, Done d) {
         s.requestReceiptForTransactionCode("TX-9", "a@b.example", "", finish(d));
     },
     1},
    {"ReceiptBySms",
     [](Service& s, Done d) {
         // The receipt method takes both an e-mail address and a phone number; the one left empty
         // here is the one filled in the row above.
         s.requestReceiptForTransactionCode("TX-9", "", "+4915112345678", finish(d));
     },
     1},
    {"ReceiptForParameters",
     [](Service& s, Done d) {
         s.requestReceiptForParameters(
             NamedParameters{{"transaction_code", Value("TX-9")}, {"email", Value("a@b.example")}},
             finish(d));
     },
     1},
    {"ReceiptImageAddress",
     [](Service& s, Done d) {
         s.getReceiptImageForTransactionCode("TX-9", std::nullopt, finish(d));
     },
     2, true},
    {"History",
     [](Service& s, Done d) {
         s.getTransactionEventsFrom(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0,
                                    false, finish(d));
     },
     2, true},
    {"HistoryDetail",
     [](Service& s, Done d) { s.getTransactionEventDetailForTransactionID("tx-1", finish(d)); }, 2,
     true},
    {"Refund",
     [](Service& s, Done d) { s.requestRefundForReference("ref-1", "secret", finish(d)); }, 1},
};

} // namespace

class CashierCallRepeatTest : public CashierFixture,
                              public ::testing::WithParamInterface<RepeatCase> {
protected:
    void SetUp() override {
        CashierFixture::SetUp();
        // Without a token the login guard would refuse the calls that need one before they reached
        // the double, and there would be no sends to count.
        webService->setAccessToken("token-1");
    }
};

// The double reads each request and closes the connection without an answer: the back end
// may have done what was asked.
TEST_P(CashierCallRepeatTest, ALostAnswerIsResentOnlyForADeclaredRead) {
    // The rule names no method and sets no number of uses, so it also drops the retries and
    // whatever follow-up call the client makes.
    answer({{{"drop", true}}});
    const auto& c = GetParam();
    bool done = false;
    std::optional<platform::Error> error;
    c.call(*webService, [&](const std::optional<platform::Error>& failure) {
        done = true;
        error = failure;
    });
    // Time moves only while no request is in flight, when all the client waits for is its
    // delay before a retry: a slow exchange on a loaded machine never meets its time-out.
    ASSERT_TRUE(waitForRequests(1));
    const auto& service = webService->service();
    // Each pass waits until the call has finished or nothing is in flight, then moves the clock by
    // one second so that a due retry can start. The limit of 10 passes turns a call that never
    // completes into a failure at the check below instead of an endless loop.
    for (int step = 0; step < 10 && !done; ++step) {
        ASSERT_TRUE(loop.runUntil([&] { return done || service->activeMethodCalls().empty(); }));
        if (!done) {
            loop.advance(platform::seconds(1));
        }
    }
    ASSERT_TRUE(done);
    ASSERT_TRUE(error);
    auto sent = calls();
    ASSERT_FALSE(sent.empty());
    // One client call may lead to requests of another method: an activation also asks for the
    // details, which are a read with retries of their own. Counting only the method of the first
    // request keeps these out, so activateAccount still counts as 1 however often getDetails
    // follows.
    auto method = sent[0]["method"];
    auto same = std::count_if(sent.begin(), sent.end(),
                              [&](const json& call) { return call["method"] == method; });
    EXPECT_EQ(size_t(same), c.sends) << method;
    // A lost answer to a change leaves open whether it was made, and the error must say so. A read
    // changes nothing, so its failure must not be reported that way, even for the token check,
    // which is not retried.
    EXPECT_EQ(cashierWebService::isOutcomeUnknownError(*error), !c.read) << error->description;
}

INSTANTIATE_TEST_SUITE_P(EveryCall, CashierCallRepeatTest, ::testing::ValuesIn(repeatCases),
                         [](const auto& info) { return std::string(info.param.name); });
