/*
 * Checks the checkout request on its own, without a service or back end: how it is created, how it
 * treats tips, items and additional parameters, and what a copy carries. Most tests fill a request
 * through its setters and compare what the getters return, often row by row from a table. The text
 * tests hand the request a KLVCheckoutTexts made of two functions, one that formats amounts and
 * one that looks up strings, so the wording does not depend on the installed package.
 */
#include "payment/model/tests/CapturedLog.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "payment/webservice/KLVCheckoutTexts.h"
#include "payment/webservice/NRVCurrencyFormatter.h"
#include "platform/foundation/StringsTable.h"

#include <gtest/gtest.h>

using namespace payment;
using nlohmann::json;

namespace {

// Maps a null text to no amount, so the tables below can write nullptr for a missing total or tip.
std::optional<Decimal> amount(const char* text) {
    return text ? Decimal::parse(text) : std::nullopt;
}

// Compared with the captured log character by character, so it has to change together with the
// logged text.
const char* const tipWarning =
    "KELVO SDK WARNING: tipAmount <= 0 will be ommitted. Tip amount will be reset to nil.";

// The factory's arguments and the currency the request should hold afterwards. An empty stored
// currency means that no request may be created.
struct FactoryCase {
    const char* total;
    std::optional<std::string> title;
    std::optional<std::string> currency;
    uint64_t options;
    std::optional<std::string> storedCurrency; // none: no request
};

TEST(CheckoutRequestTest, FactoryRefusesAMissingTotalOrCurrencyAndUpperCasesTheCurrency) {
    const FactoryCase cases[] = {
        {"10", "Coffee", "eur", 3, "EUR"},
        {"0.5", std::nullopt, "usd", 0, "USD"},
        // Sign and length are the back end's to judge.
        {"-4", "Refund?", "e", 1, "E"},
        {nullptr, "Coffee", "EUR", 0, std::nullopt},
        {"10", "Coffee", std::nullopt, 0, std::nullopt},
        {nullptr, std::nullopt, std::nullopt, 0, std::nullopt},
    };
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.total ? c.total : "none") << " " << c.currency.value_or("none"));
        auto request =
            KLVCheckoutRequest::requestWithTotal(amount(c.total), c.title, c.currency, c.options);
        // Asserted so that the row ends here on a mismatch. The accesses below would otherwise go
        // through a null request.
        ASSERT_EQ(request != nullptr, c.storedCurrency.has_value());
        if (!request) {
            continue;
        }
        EXPECT_EQ(request->totalAmount(), amount(c.total));
        EXPECT_EQ(request->title(), c.title);
        EXPECT_EQ(request->currencyCode(), c.storedCurrency);
        EXPECT_EQ(request->paymentOptions(), c.options);
        // From here on the fields the factory does not take are checked: they start out unset,
        // zero or false.
        EXPECT_FALSE(request->tipAmount());
        EXPECT_FALSE(request->foreignTransactionID());
        EXPECT_EQ(request->skipScreenOptions(), 0u);
        EXPECT_FALSE(request->isTerminal());
        EXPECT_FALSE(request->additionalParameters());
        EXPECT_FALSE(request->checkoutRequestError());
        EXPECT_FALSE(request->checkoutTransaction());
    }
    // Leaves out the options argument to check its default of 0.
    auto plain = KLVCheckoutRequest::requestWithTotal(amount("1"), "Tea", "chf");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->paymentOptions(), 0u);
    EXPECT_EQ(plain->currencyCode(), "CHF");
}

// `kept` is null when the tip should be dropped. `totalWithTip` is the sum for a total of 10, with
// two decimals.
struct TipCase {
    const char* tip;
    const char* kept;
    bool warns;
    const char* totalWithTip;
};

TEST(CheckoutRequestTest, TipsOfZeroOrLessAreDroppedWithTheWarning) {
    const TipCase cases[] = {
        {"1.5", "1.5", false, "11.50"},     {"0.01", "0.01", false, "10.01"},
        {"0", nullptr, true, "10.00"},      {"-2", nullptr, true, "10.00"},
        {nullptr, nullptr, false, "10.00"},
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.tip ? c.tip : "none");
        // Made anew for each row, so a warning from one row is not counted in the next.
        payment::testing::CapturedLog log;
        auto request = KLVCheckoutRequest::requestWithTotal(amount("10"), "Cake", "EUR");
        // Sets a valid tip first, so a dropped value must also clear the earlier tip. Were it
        // merely ignored, the request would still hold 3.
        request->setTipAmount(amount("3"));
        request->setTipAmount(amount(c.tip));
        EXPECT_EQ(request->tipAmount(), amount(c.kept));
        EXPECT_EQ(request->hasTip(), c.kept != nullptr);
        EXPECT_EQ(request->tipAmountSafe(), amount(c.kept).value_or(Decimal()));
        // A dropped tip must not lower the sum: with -2 the total stays 10.00 and does not become
        // 8.00.
        EXPECT_EQ(request->totalAmountIncludingTipSafe().stringValueTwoDecimalDigits(),
                  c.totalWithTip);
        // Compares all captured lines, so a valid or missing tip has to stay silent and a dropped
        // one logs exactly one line.
        EXPECT_EQ(payment::testing::CapturedLog::lines(),
                  c.warns ? std::vector<std::string>{tipWarning} : std::vector<std::string>{});
    }
}

// The optional getters can return nothing, while the Safe ones fall back to zero, so sums can be
// formed without checking first.
TEST(CheckoutRequestTest, SafeAmountsAreZeroWhenUnset) {
    KLVCheckoutRequest request;
    EXPECT_TRUE(request.totalAmountSafe().isZero());
    EXPECT_TRUE(request.tipAmountSafe().isZero());
    EXPECT_TRUE(request.vatAmountSafe().isZero());
    EXPECT_TRUE(request.totalAmountIncludingTipSafe().isZero());
    request.setVatAmount(amount("1.9"));
    EXPECT_EQ(request.vatAmountSafe(), *amount("1.9"));
}

TEST(CheckoutRequestTest, PaymentOptionsAreNamedInBitOrder) {
    // The value 3 sets both known bits and yields both names, card reader first. The row with 4
    // adds a bit that has no name, which is skipped without disturbing the other.
    const std::pair<uint64_t, std::vector<std::string>> cases[] = {
        {0, {}},
        {KLVCheckoutPaymentOptionCardReader, {"cardreader"}},
        {KLVCheckoutPaymentOptionMobilePayment, {"mobilepayment"}},
        {3, {"cardreader", "mobilepayment"}},
        {4 | KLVCheckoutPaymentOptionMobilePayment, {"mobilepayment"}},
    };
    for (const auto& [options, names] : cases) {
        KLVCheckoutRequest request;
        request.setPaymentOptions(options);
        EXPECT_EQ(request.paymentOptionsArray(), names) << options;
    }
}

// The lists are optional, so "never set" and "set but empty" are different cases. The last three
// members are the expected results.
struct ItemsCase {
    const char* name;
    std::optional<KLVCheckoutRequest::CustomItems> customItems;
    std::optional<KLVCheckoutRequest::PriceIdItems> priceIdItems;
    const char* total;
    bool itemForAmount;
    size_t customCount;
    size_t priceIdCount;
};

TEST(CheckoutRequestTest, ARequestWithoutItemsIsChargedAsOneItemOfItsTotal) {
    auto custom = NRVJSCustomItem::customItemWithTitle("Bagel", "2.00", 2, 7);
    auto priceId = NRVJSPriceIdItem::priceIdItemWithPriceId(42, 1);
    // An item for the whole amount is made only when neither list is set and there is a total.
    // Catalogue items alone prevent it, since the amount would otherwise be charged twice. An
    // empty custom list prevents it too, so that request ends up with no items.
    const ItemsCase cases[] = {
        {"no items", std::nullopt, std::nullopt, "10", true, 1, 0},
        {"no items, no total", std::nullopt, std::nullopt, nullptr, false, 0, 0},
        {"catalogue items only", std::nullopt, KLVCheckoutRequest::PriceIdItems{priceId}, "10",
         false, 0, 1},
        {"custom items", KLVCheckoutRequest::CustomItems{custom}, std::nullopt, "10", false, 1, 0},
        {"an empty item list", KLVCheckoutRequest::CustomItems{}, std::nullopt, "10", false, 0, 0},
    };
    for (const ItemsCase& c : cases) {
        SCOPED_TRACE(c.name);
        KLVCheckoutRequest request;
        request.setTotalAmount(amount(c.total));
        request.setTitle("Lunch");
        request.setCustomItems(c.customItems);
        request.setPriceIdItems(c.priceIdItems);
        EXPECT_EQ(request.customItemForAmount() != nullptr, c.itemForAmount);
        EXPECT_EQ(request.customItemsSafe().size(), c.customCount);
        EXPECT_EQ(request.priceIdItemsSafe().size(), c.priceIdCount);
    }
    // Looks inside the item that is made: it takes the request's title, turns the total 10 into
    // the text "10.00", has quantity 1 and carries no VAT id.
    KLVCheckoutRequest request;
    request.setTotalAmount(amount("10"));
    request.setTitle("Lunch");
    auto items = request.customItemsSafe();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->title(), "Lunch");
    EXPECT_EQ(items[0]->gross(), "10.00");
    EXPECT_EQ(items[0]->quantity(), 1);
    EXPECT_FALSE(items[0]->vatId());
}

TEST(CheckoutRequestTest, AdditionalParametersAreMergedAndHandedOutAsACopy) {
    KLVCheckoutRequest request;
    // Neither a missing nor an empty dictionary may create one, so a request without parameters
    // keeps reporting none.
    request.addAdditionalParametersFromDictionary(std::nullopt);
    request.addAdditionalParametersFromDictionary(NamedParameters{});
    EXPECT_FALSE(request.additionalParameters()) << "nothing added, nothing made";

    request.addAdditionalParametersFromDictionary(
        NamedParameters{{"table", Value("7")}, {"waiter", Value("Jo")}});
    // The second call overwrites "table" with 8 and leaves "waiter" alone, so entries are merged
    // key by key and the later value wins.
    request.addAdditionalParametersFromDictionary(NamedParameters{{"table", Value("8")}});
    auto copy = request.additionalParameters();
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, (NamedParameters{{"table", Value("8")}, {"waiter", Value("Jo")}}));

    (*copy)["table"] = Value("9");
    // Changes and removes entries in the returned dictionary only. The request must still hold
    // both, or callers could alter it behind its back.
    copy->erase("waiter");
    EXPECT_EQ(*request.additionalParameters(),
              (NamedParameters{{"table", Value("8")}, {"waiter", Value("Jo")}}));
}

TEST(CheckoutRequestTest, ClearingTheAffiliateRemovesOnlyItsEntry) {
    KLVCheckoutRequest request;
    // Clearing an affiliate that was never set must not create an empty dictionary.
    request.setAffiliate(nullptr);
    EXPECT_FALSE(request.additionalParameters());

    auto affiliate = std::make_shared<NRVJSAffiliate>();
    affiliate->setSourceApplication("com.example.till");
    affiliate->setCurrencyCode("EUR");
    affiliate->setForeignTransactionID("sale-17");
    // An unrelated entry that has to survive both setting and clearing the affiliate.
    request.addAdditionalParametersFromDictionary(NamedParameters{{"table", Value("7")}});
    request.setAffiliate(affiliate);
    auto parameters = *request.additionalParameters();
    ASSERT_TRUE(parameters.contains(kKeyAffiliate));
    // The affiliate is kept among the additional parameters under its own key, and its JSON holds
    // exactly the three fields set above.
    EXPECT_EQ(parameters.at(kKeyAffiliate).toJson(), json({{"app_id", "com.example.till"},
                                                           {"currency", "EUR"},
                                                           {"foreign_transaction_id", "sale-17"}}));

    // Takes out the affiliate's key alone; the dictionary stays, with "table" in it.
    request.setAffiliate(nullptr);
    EXPECT_EQ(*request.additionalParameters(), (NamedParameters{{"table", Value("7")}}));
}

// A field added to the request has to be carried over by copy construction and by assignment, and
// this test is the place to cover it.
TEST(CheckoutRequestTest, ACopyCarriesTheFieldsThePackageSetsBehindItsLock) {
    auto transaction = KLVJSCheckoutTransaction::initWithJson(json({{"tx_code", "TX-1"}}));
    ASSERT_TRUE(transaction);
    KLVCheckoutRequest request;
    request.setIsTerminal(true);
    request.setVatAmount(amount("1.9"));
    request.setCheckoutRequestError(platform::Error("KelvoSDKError", 51));
    request.setCheckoutTransaction(transaction);
    request.setSkipScreenOptions(KLVSkipScreenOptionSuccess);
    request.addAdditionalParametersFromDictionary(NamedParameters{{"table", Value("7")}});

    KLVCheckoutRequest copy(request);
    // Assignment is tried on an existing request, separately from the copy constructor, because
    // one of them could miss a field that the other carries.
    KLVCheckoutRequest assigned;
    assigned = request;
    for (const KLVCheckoutRequest* other : {&copy, &assigned}) {
        EXPECT_TRUE(other->isTerminal());
        EXPECT_EQ(other->vatAmount(), amount("1.9"));
        ASSERT_TRUE(other->checkoutRequestError());
        EXPECT_TRUE(other->checkoutRequestError()->is("KelvoSDKError", 51));
        EXPECT_EQ(other->checkoutTransaction(), transaction);
        EXPECT_EQ(other->skipScreenOptions(), uint64_t(KLVSkipScreenOptionSuccess));
        EXPECT_EQ(other->additionalParameters(), request.additionalParameters());
    }
}

// English texts as the package's strings table would hold them, and the pound in Britain.
class CheckoutRequestTextsTest : public ::testing::Test {
protected:
    CheckoutRequestTextsTest() {
        formatter.setCurrencyCode("GBP");
        // "%@" marks where the amount goes, and "%%" stands for a single percent sign in the
        // finished text.
        auto table = platform::StringsTable::parse(
            "\"kelvo_tipping_tip_added\" = \"Tip of %@ added\";\n"
            "\"kelvo_tipping_signature_including_tip_hint\" = \"(incl. %@ tip, 100%% yours)\";\n");
        EXPECT_TRUE(table.ok());
        strings = *table;
    }

    // Both functions reach the formatter and the table through `this` when called, so it does no
    // harm that those members are declared later. It also means that a test can replace the table
    // and see the effect at once. A missing amount is formatted as zero.
    KLVCheckoutTexts texts{[this](const std::optional<Decimal>& value) {
                               return std::optional<std::string>(
                                   formatter.stringFromNumber(value.value_or(Decimal())));
                           },
                           [this](const std::string& key) {
                               // Falls back to the key itself, so a missing text stays visible
                               // instead of turning into an empty string.
                               return strings.find(key).value_or(key);
                           }};
    NRVCurrencyFormatter formatter{"en_GB"};
    platform::StringsTable strings;
};

TEST_F(CheckoutRequestTextsTest, WithoutATipOnlyTheTotalIsShown) {
    auto request = KLVCheckoutRequest::requestWithTotal(amount("10"), "Cake", "GBP");
    EXPECT_EQ(request->formattedTotalAmountIncludingTip(texts), "£10.00");
    // The tip amount is still formatted when there is none, as zero, whereas the hint below is
    // left out altogether.
    EXPECT_EQ(request->formattedAmountTip(texts), "£0.00");
    EXPECT_EQ(request->tippingFlapHint(texts), std::nullopt);
    EXPECT_EQ(request->formattedTotalAmountIncludingTipVerbose(texts), "£10.00");
}

TEST_F(CheckoutRequestTextsTest, ATipIsNamedInTheHintAndOnTheSignatureLine) {
    auto request = KLVCheckoutRequest::requestWithTotal(amount("10"), "Cake", "GBP");
    request->setTipAmount(amount("1.5"));
    EXPECT_EQ(request->formattedTotalAmountIncludingTip(texts), "£11.50");
    EXPECT_EQ(request->formattedAmountTip(texts), "£1.50");
    EXPECT_EQ(request->tippingFlapHint(texts), "Tip of £1.50 added");
    // The total of 10 plus 1.5 comes first, then a space and the hint with the tip filled in. The
    // doubled percent sign of the table appears once.
    EXPECT_EQ(request->formattedTotalAmountIncludingTipVerbose(texts),
              "£11.50 (incl. £1.50 tip, 100% yours)");
}

TEST_F(CheckoutRequestTextsTest, MissingTextsShowTheirKeysAndNoFormatterShowsNothing) {
    // Empties the table, so each lookup now returns its key. The keys have no "%@", which is why
    // the tip does not show in the texts below.
    strings = platform::StringsTable();
    auto request = KLVCheckoutRequest::requestWithTotal(amount("10"), "Cake", "GBP");
    request->setTipAmount(amount("2"));
    EXPECT_EQ(request->tippingFlapHint(texts), "kelvo_tipping_tip_added");
    EXPECT_EQ(request->formattedTotalAmountIncludingTipVerbose(texts),
              "£12.00 kelvo_tipping_signature_including_tip_hint");

    // Keeps the fixture's string lookup but has a formatter that yields nothing. All three texts
    // must then be absent, even though a tip is set, rather than appear with a gap where the
    // amount belongs.
    const KLVCheckoutTexts loggedOut{
        [](const std::optional<Decimal>&) { return std::optional<std::string>(); },
        texts.packageString};
    EXPECT_EQ(request->formattedTotalAmountIncludingTip(loggedOut), std::nullopt);
    EXPECT_EQ(request->tippingFlapHint(loggedOut), std::nullopt);
    EXPECT_EQ(request->formattedTotalAmountIncludingTipVerbose(loggedOut), std::nullopt);
}

} // namespace

namespace {

TEST(CheckoutStandardTexts, ComeFromThePackagesOwnTable) {
    const auto& package = payment::KLVCheckoutTexts::standard().packageString;
    // An unknown key comes back unchanged, so getting something different shows that the table was
    // found and holds this key. The wording itself is left open.
    EXPECT_NE(package("kelvo_tipping_tip_added"), "kelvo_tipping_tip_added");
    EXPECT_EQ(package("no_such_key"), "no_such_key");
}

} // namespace
