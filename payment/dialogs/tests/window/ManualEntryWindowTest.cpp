// The manual card entry form with the real gateway controller and the back-end double as the
// gateway: what the checkout button sends, and what it refuses to send.
#include "payment/dialogs/KLVManualEntryCardDetails.h"
#include "payment/dialogs/KLVPaymentCreditCardElement.h"
#include "payment/dialogs/KLVPaymentManualEntryViewController.h"
#include "payment/dialogs/tests/CardFieldSets.h"
#include "payment/screens/tests/window/EntryScreenFixture.h"

#include "payment/checkout/KLVPaymentTxGwController.h"
#include "payment/checkout/tests/GatewayTestKey.h"
#include "payment/forms/QButtonElement.h"
#include "platform/foundation/Base64.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/test/ContrastAudit.h"

namespace payment::test {
namespace {

// Luhn-valid, as a card number typed at the till would be.
constexpr const char* kNumber = "4000056655665556";

// Builds a form by hand from a card row and a Pay button and sends presses of that button through
// the real gateway controller to the back-end double. make() creates the screen around the form
// and must come before a press; the card is then filled in through real fields or directly with
// type(). An accepted press leads to two calls, a checkout that returns a public key and a start
// that carries the card encrypted under it. A refused press leaves the request list empty. The
// expiry and digit-run tests call their functions directly, without a screen.
class ManualEntryWindowTest : public EntryScreenFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because the manager and web service dereferenced below
        // belong to it.
        EntryScreenFixture::SetUp();
        logIn();
        gateway = KLVPaymentTxGwController::create(*manager, *webService);
        root = std::make_shared<QRootElement>();
        auto section = std::make_shared<QSection>();
        card = cardElementFor<KLVPaymentCreditCardElement>(paymentCardSetJson());
        card->setHeight(120);
        section->addElement(card);
        // The directive is what turns a press into an api_call of the method "checkout".
        Json buttonJson = {{"ref", "pay"},
                           {"name", "Pay"},
                           {"directive", {{"action", "api_call"}, {"method", "checkout"}}}};
        payButton = std::make_shared<QButtonElement>(std::string("Pay"));
        payButton->setObject(KLVJSSignupButton::readJson(&buttonJson));
        section->addElement(payButton);
        root->addSection(section);
    }

    void TearDown() override {
        // Released in order of use: the screen holds a raw pointer to the gateway, and the gateway
        // was created on the manager and web service that the base class tears down last.
        screen.reset();
        gateway.reset();
        EntryScreenFixture::TearDown();
    }

    // The step is passed as a weak pointer, so the screen doesn't keep it alive; an empty one
    // stands for a missing step controller.
    void make(std::weak_ptr<KLVCheckoutStepController> paymentStep) {
        screen = KLVPaymentManualEntryViewController::dialogControllerWithScreen(
            nullptr, {}, std::move(paymentStep), root);
        screen->setServices({gateway.get(), [] {
                                 return uint64_t{0};
                             }});
    }

    // Writes straight into the card row's data, bypassing the text fields, for tests in which the
    // typing itself doesn't matter.
    void type(const std::string& number, const std::string& month, const std::string& year,
              const std::string& cvv) {
        card->setDataValue("number", number);
        card->setDataValue("expiration_month", month);
        card->setDataValue("expiration_year", year);
        card->setDataValue("cvv", cvv);
    }

    // The first rule hands out the public key, the second accepts the encrypted card and returns
    // no further screens. The test decrypts with rsa(2048) as well, so both places must name the
    // same key.
    std::vector<nlohmann::json> gatewayRules() const {
        auto key = GatewayTestKey::rsa(2048).publicPem();
        return {{{"rpc", "checkout"},
                 {"path", "/api/checkout/v0"},
                 {"result", {{"checkout", {{"app", "A-1"}, {"id", "C-7"}, {"public_key", key}}}}}},
                {{"rpc", "start"},
                 {"path", "/api/payment/manual_entry/v0"},
                 {"result", {{"tx_id", "TX-9"}, {"screens", nlohmann::json::array()}}}}};
    }

    std::shared_ptr<KLVPaymentTxGwController> gateway;
    QRootElement::Ptr root;
    std::shared_ptr<KLVPaymentCreditCardElement> card;
    std::shared_ptr<QButtonElement> payButton;
    std::shared_ptr<KLVPaymentManualEntryViewController> screen;
};

TEST_F(ManualEntryWindowTest, TheRecordWritesTheExpiryAsYearThenMonth) {
    struct Case {
        const char* year;
        const char* month;
        const char* expiry;
    };
    // The year keeps its last two digits and the month is padded to two, so "2025" and "12" give
    // "2512", and "25" and "3" give "2503". Text that is empty or no number counts as 00: "x" and
    // "7" give "0007".
    for (const Case& c : {Case{"25", "3", "2503"}, Case{"2025", "12", "2512"}, Case{"", "", "0000"},
                          Case{"x", "7", "0007"}}) {
        Json values = {{"number", kNumber},
                       {"expiration_month", c.month},
                       {"expiration_year", c.year},
                       {"cvv", "123"}};
        EXPECT_EQ(KLVManualEntryCardDetails::expiryText(values), c.expiry) << c.year;
        auto record = Json::parse(KLVManualEntryCardDetails::recordText(values));
        EXPECT_EQ(record, (Json{{"pan", kNumber}, {"expiry_date", c.expiry}, {"csc", "123"}}));
    }
    // Missing keys don't fail: the texts come out empty and the expiry as zeros.
    auto empty = Json::parse(KLVManualEntryCardDetails::recordText(Json::object()));
    EXPECT_EQ(empty, (Json{{"pan", ""}, {"expiry_date", "0000"}, {"csc", ""}}));
}

// The card typed into the form's card row through the X server; the form, empty and
// filled in, reads at 4.5:1.
TEST_F(ManualEntryWindowTest, TheGatewayReceivesTheRecordEncryptedUnderTheCheckoutsKey) {
    make(step);
    kit.setRootViewController(screen);
    kit.advance(std::chrono::milliseconds(400));
    auto* table = screen->dialogTableView();
    ASSERT_TRUE(table);
    // The card was the first element added to the only section, so it sits at row 0 of section 0.
    auto* row = table->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(row);
    EXPECT_EQ(platform::ui::test::unreadableTexts(screen->view()), std::vector<std::string>{});
    // The order must match that of the text fields among the cell's subviews: number, month, year,
    // code. Month 3 and year 30 should arrive as "3003".
    const char* typed[] = {kNumber, "3", "30", "123"};
    size_t index = 0;
    for (const auto& view : row->contentView().subviews()) {
        auto* field = dynamic_cast<platform::ui::TextField*>(view.get());
        // Labels and other views are passed over, and the index check keeps typed from being read
        // beyond its four entries.
        if (!field || index >= 4) {
            continue;
        }
        ASSERT_TRUE(kit.click(*field)) << index;
        ASSERT_TRUE(kit.type(typed[index++]));
        kit.settle();
    }
    ASSERT_EQ(index, 4u);
    EXPECT_EQ(card->dataDict().value("number", ""), kNumber);
    EXPECT_EQ(platform::ui::test::unreadableTexts(screen->view()), std::vector<std::string>{});
    backend().setRules(gatewayRules());
    // The dictionary is shared with the screen, so the test can see after the press that no card
    // was left in it.
    auto results = std::make_shared<Json>(Json::object());
    screen->setDataDict(results);
    screen->handleButton(*payButton);
    EXPECT_FALSE(results->contains("credit_card")) << "the card stayed in the screen's results";
    // The calls run asynchronously, and the second can't be built before the first has returned
    // the key.
    ASSERT_TRUE(kit.runUntil([&] { return backend().requests().size() >= 2; }));
    auto calls = backend().calls();
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_TRUE(calls[1]["params"]["card_detail"].is_string());
    // Undoes the sealing in reverse: Base64 first, then decryption with the test key, and the
    // plain text must parse as the card record.
    auto sealed = platform::base64Decode(calls[1]["params"]["card_detail"].get<std::string>());
    ASSERT_TRUE(sealed);
    auto opened = GatewayTestKey::rsa(2048).decrypt(*sealed);
    ASSERT_TRUE(opened);
    EXPECT_EQ(Json::parse(*opened),
              (Json{{"pan", kNumber}, {"expiry_date", "3003"}, {"csc", "123"}}));
    // The whole call is searched, not just card_detail, so a plain card number in another
    // parameter would be found too.
    for (const auto& call : calls) {
        EXPECT_EQ(call.dump().find(kNumber), std::string::npos);
    }
}

// The form keeps what was typed; nothing reaches the gateway.
TEST_F(ManualEntryWindowTest, ACardThatCannotBeValidIsRefusedWithTheCardCheckError) {
    make(step);
    struct Case {
        const char* number;
        const char* month;
        const char* year;
        const char* cvv;
        // 0 means that an alert is required but its domain and code are not compared.
        long code;
    };
    // An empty number and one whose last digit breaks the Luhn sum (7 for 6) give 401. An expiry
    // in 2020 or none at all gives 411.
    const Case cases[] = {
        {"", "3", "30", "123", 401},      {"4000056655665557", "3", "30", "123", 401},
        {kNumber, "3", "20", "123", 411}, {kNumber, "", "", "123", 411},
        {kNumber, "3", "30", "", 0},
    };
    backend().setRules(gatewayRules());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number + std::string(" ") + c.year);
        type(c.number, c.month, c.year, c.cvv);
        // Alerts pile up over the loop, so each case is measured by the one it adds.
        size_t alerts = ui->alerts.size();
        screen->handleButton(*payButton);
        ASSERT_EQ(ui->alerts.size(), alerts + 1);
        if (c.code != 0) {
            EXPECT_EQ(ui->alerts.back().domain, ZUDPaymentManagerErrorDomain);
            EXPECT_EQ(ui->alerts.back().code, c.code);
        }
        EXPECT_EQ(card->dataDict().value("number", ""), c.number);
    }
    // Settling before the check gives a request that was wrongly started time to show up.
    kit.settle();
    EXPECT_TRUE(backend().requests().empty());
}

// The scan every test of these screens ends with finds card numbers and passes other digits.
TEST(LuhnDigitRunsTest, FindsCardNumbersAndNothingElse) {
    EXPECT_EQ(luhnValidDigitRuns(std::string("card ") + kNumber + " ok 4111111111111111"),
              (std::vector<std::string>{kNumber, "4111111111111111"}));
    // The Luhn sums are 51, 18 and 51, none of them a multiple of ten, so neither a card-length
    // run nor a shorter one is reported.
    EXPECT_TRUE(luhnValidDigitRuns("4000056655665557 / 4711 / 00436601234567").empty());
}

TEST_F(ManualEntryWindowTest, NothingStartsWithoutAPaymentStepController) {
    // The card typed next is a valid one, so the absent step controller is the only thing that can
    // stop the press.
    make({});
    type(kNumber, "3", "30", "123");
    backend().setRules(gatewayRules());
    screen->handleButton(*payButton);
    kit.settle();
    EXPECT_TRUE(backend().requests().empty());
    // The refused press must not leave the gateway marked as busy.
    EXPECT_FALSE(gateway->transactionInProgress());
}

} // namespace
} // namespace payment::test
