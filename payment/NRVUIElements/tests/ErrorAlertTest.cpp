// Every error gets its alert texts by domain and code; the back end's own texts are used as
// sent; an invalid access token shows nothing.
#include "payment/NRVUIElements/ErrorAlertLocalization.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KLVWindowIndependentAlert.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/model/JsonAccess.h"
#include "payment/webservice/JSONRPCConstants.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/foundation/Bundle.h"
#include "platform/net/HttpsClient.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/Driver.h"

#include <gtest/gtest.h>

#include <set>

namespace payment {
namespace {

using platform::Error;

// An error carrying the back end's {"JSONObject": {"data": data}}.
Error withData(const std::string& domain, long code, const Json& data) {
    Error error(domain, code);
    // The object is stored as serialised text, so the alert code has to parse it. A later test
    // puts malformed text under the same key.
    error.userInfo[JSONRPCErrorJSONObjectKey] = Json{{"data", data}}.dump();
    return error;
}

// Both texts differ from the package's own, so a row that carries them shows whether the back
// end's texts were used or passed over.
const Json kServerTexts{{"title", "Declined"}, {"message", "The card was declined."}};

// Expected texts come from the package's table by key, so rewording an entry there does not break
// these tests.
std::string text(const std::string& key) {
    return KLVSharedLocalizedString(key);
}

constexpr const char* kDefaultTitle = "JSONRPCErrorTitleDefault";
constexpr const char* kDefaultMessage = "JSONRPCErrorMessageDefault";
// Written out here as a literal, so it has to match the domain the alert code compares with. Code
// 100 in it is a login error; 101 is treated as an ordinary server error.
constexpr const char* kDataManagerDomain = "com.kelvo.datamanager.errorDomain";

// Many rows carry server texts on purpose, to show that domain and code decide first. Code 515 in
// the cashier domain gives the service texts and 999 gives the defaults, both despite the texts
// sent along.
TEST(ErrorAlert, EveryRowOfTheTableGivesItsTexts) {
    // The message for a mistyped card number, code 401, comes from the main bundle, while its
    // title comes from the package. It is therefore looked up separately and is absent from the
    // key list of the next test.
    const std::string hostMessage = platform::Bundle::mainBundle().localizedString(
        "ZUDPaymentManagerAlertMessageManualCardInvalidNumber");
    // Title and message are decided separately: code 1 in the JSON web service domain takes the
    // server's title but the default message, while code 100 in that domain takes both defaults.
    struct Case {
        Error error;
        std::string title;
        std::string message;
    } cases[] = {
        {withData(NRVCashierDefaultErrorDomain, 515, kServerTexts),
         text("kelvo_service_unavailable_title"), text("kelvo_service_unavailable_message")},
        {withData(platform::urlErrorDomain, NRVURLErrorTimedOut, kServerTexts),
         text("ConnectionErrorAlertTitle"), text("ConnectionErrorAlertMessage")},
        {Error(platform::urlErrorDomain, 7), text("ConnectionErrorAlertTitle"),
         text("ConnectionErrorAlertMessage")},
        {Error(kDataManagerDomain, 100), text("LoginErrorAlertTitle"),
         text("LoginErrorAlertMessage")},
        {Error(ZUDPaymentManagerErrorDomain, 400),
         text("ZUDPaymentManagerAlertTitleSwipedCardInvalidNumber"),
         text("ZUDPaymentManagerAlertMessageSwipedCardInvalidNumber")},
        {Error(ZUDPaymentManagerErrorDomain, 401),
         text("ZUDPaymentManagerAlertTitleManualCardInvalidNumber"), hostMessage},
        {Error(ZUDPaymentManagerErrorDomain, 410),
         text("ZUDPaymentManagerAlertTitleSwipedCardExpired"),
         text("ZUDPaymentManagerAlertMessageSwipedCardExpired")},
        {Error(ZUDPaymentManagerErrorDomain, 411),
         text("ZUDPaymentManagerAlertTitleManualCardExpired"),
         text("ZUDPaymentManagerAlertMessageManualCardExpired")},
        {withData(ZUDPaymentManagerErrorDomain, 402, kServerTexts), text(kDefaultTitle),
         text(kDefaultMessage)},
        {withData(JSONReaderErrorDomain, 3, kServerTexts), text(kDefaultTitle),
         text(kDefaultMessage)},
        {withData(NRVCashierDefaultErrorDomain, 999, kServerTexts), text(kDefaultTitle),
         text(kDefaultMessage)},
        {withData(NRVJSONWebServiceErrorDomain, 1, kServerTexts), "Declined",
         text(kDefaultMessage)},
        {withData(NRVJSONWebServiceErrorDomain, 100, kServerTexts), text(kDefaultTitle),
         text(kDefaultMessage)},
        {withData(JSONRPCServerErrorDomain, 42, kServerTexts), "Declined",
         "The card was declined."},
        // Code 515 outside the web service's own domain is an ordinary server error.
        {withData("com.example.other", 515, kServerTexts), "Declined", "The card was declined."},
        {withData(kDataManagerDomain, 101, kServerTexts), "Declined", "The card was declined."},
        {Error(JSONRPCServerErrorDomain, 42), text(kDefaultTitle), text(kDefaultMessage)},
    };
    for (const auto& c : cases) {
        // Names the domain and code of the row in a failure, since the checks inside the loop
        // share their lines.
        SCOPED_TRACE(c.error.domain + " " + std::to_string(c.error.code));
        EXPECT_EQ(alertTitle(c.error), c.title);
        EXPECT_EQ(alertMessage(c.error), c.message);
    }
}

// The table above tells keys apart only if their texts differ.
TEST(ErrorAlert, ThePackageTextsOfTheTableDifferFromEachOther) {
    // A new package key used in the table above belongs in this list too; otherwise two rows could
    // swap texts unnoticed.
    const char* keys[] = {"kelvo_service_unavailable_title",
                          "kelvo_service_unavailable_message",
                          "ConnectionErrorAlertTitle",
                          "ConnectionErrorAlertMessage",
                          "LoginErrorAlertTitle",
                          "LoginErrorAlertMessage",
                          "ZUDPaymentManagerAlertTitleSwipedCardInvalidNumber",
                          "ZUDPaymentManagerAlertMessageSwipedCardInvalidNumber",
                          "ZUDPaymentManagerAlertTitleManualCardInvalidNumber",
                          "ZUDPaymentManagerAlertTitleSwipedCardExpired",
                          "ZUDPaymentManagerAlertMessageSwipedCardExpired",
                          "ZUDPaymentManagerAlertTitleManualCardExpired",
                          "ZUDPaymentManagerAlertMessageManualCardExpired",
                          kDefaultTitle,
                          kDefaultMessage};
    std::set<std::string> texts;
    for (const char* key : keys) {
        // A text equal to its own key is taken as a missing entry.
        EXPECT_NE(text(key), key) << key << " is in the package table";
        // insert reports false for a text already in the set, so the failure names the later of
        // the two keys that share it.
        EXPECT_TRUE(texts.insert(text(key)).second) << key << " shares its text";
    }
}

// An empty string counts as a text and is shown, but a number or an array counts as missing. The
// two messages that the client itself produces are replaced by the default message, while the
// title beside them is kept.
TEST(ErrorAlert, BackEndTextsAreUsedAsSentOrReplacedByTheDefaults) {
    struct Case {
        const char* name;
        Error error;
        std::string title;
        std::string message;
    } cases[] = {
        {"empty texts are shown as sent", withData("d", 5, {{"title", ""}, {"message", ""}}), "",
         ""},
        {"texts that are not strings are missing",
         withData("d", 5, {{"title", 12}, {"message", Json::array({"x"})}}), text(kDefaultTitle),
         text(kDefaultMessage)},
        {"the client's conversion message",
         withData("d", 5, {{"title", "Oops"}, {"message", JSONRPCConversionErrorString}}), "Oops",
         text(kDefaultMessage)},
        {"the client's format message",
         withData("d", 5, {{"title", "Oops"}, {"message", JSONRPCFormatErrorString}}), "Oops",
         text(kDefaultMessage)},
        {"data that is not a dictionary", withData("d", 5, Json::array({kServerTexts})),
         text(kDefaultTitle), text(kDefaultMessage)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(alertTitle(c.error), c.title);
        EXPECT_EQ(alertMessage(c.error), c.message);
    }
    // Here the outer object is at fault and not its data: an array, a bare string, text that
    // cannot be parsed, and a dictionary whose data is a string. Each must end in the defaults.
    for (const char* object : {"[1, 2]", "\"text\"", "not json", "{\"data\": \"x\"}"}) {
        SCOPED_TRACE(object);
        Error error("d", 5);
        // Set directly, since withData would always build a well-formed object.
        error.userInfo[JSONRPCErrorJSONObjectKey] = object;
        EXPECT_EQ(alertTitle(error), text(kDefaultTitle));
        EXPECT_EQ(alertMessage(error), text(kDefaultMessage));
    }
}

struct StandardAlert : ::testing::Test {
    platform::ui::HeadlessHost host;
    // Declared after host because members are initialised in that order and the driver is built
    // from the host.
    platform::ui::test::Driver driver{host};

    void SetUp() override {
        // Gives the window a controller before any alert is asked for, as the alert code looks for
        // the topmost one.
        host.setRootViewController(std::make_shared<platform::ui::ViewController>());
    }
};

// Records the tag with the button index, so a tap also proves that the caller's tag reached the
// alert.
class TapRecorder : public platform::ui::AlertViewDelegate {
public:
    std::vector<std::pair<int, long>> taps;
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, long index) override {
        taps.emplace_back(alert.tag(), index);
    }
};

TEST_F(StandardAlert, ShowsTheTextsWithOneOkButtonAndTellsTheDelegate) {
    auto delegate = std::make_shared<TapRecorder>();
    auto alert = showStandardAlertView(withData("d", 5, kServerTexts), delegate, 7);
    ASSERT_TRUE(alert);
    // The host's clock moves when told to, so the alert gets its time to appear here, before the
    // driver looks for it.
    host.advance(platform::seconds(0.3));
    EXPECT_NE(driver.visibleAlert(), nullptr);
    EXPECT_EQ(alert->title(), "Declined");
    EXPECT_EQ(alert->message(), "The card was declined.");
    // Asserted and not just expected, because the following lines use button 0.
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), text("OK"));
    // The single button is also the cancel button.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    ASSERT_TRUE(driver.pressAlertButton(0));
    // Comparing the whole list also rules out a second report of the same tap.
    EXPECT_EQ(delegate->taps, (std::vector<std::pair<int, long>>{{7, 0}}));

    // Without a delegate and tag the alert must still be made.
    auto untagged = showStandardAlertView(withData("d", 5, kServerTexts));
    ASSERT_TRUE(untagged);
    EXPECT_EQ(untagged->tag(), 0) << "no tag leaves the platform's default";
}

// What silences the alert is code 1 together with the endpoint name general. Two domains are tried
// to show that the domain plays no part.
TEST_F(StandardAlert, AnInvalidAccessTokenShowsNothingInAnyDomain) {
    for (const char* domain : {NRVJSONWebServiceErrorDomain, "com.example.other"}) {
        SCOPED_TRACE(domain);
        EXPECT_EQ(showStandardAlertView(withData(domain, 1, {{"endpoint_name", "general"}})),
                  nullptr);
        // A null result alone would not rule out an alert that shows up later, so time passes
        // before the screen is checked.
        host.advance(platform::seconds(0.3));
        EXPECT_EQ(driver.visibleAlert(), nullptr);
    }
    // Code 1 again, but with the endpoint login, so an alert is made.
    EXPECT_NE(showStandardAlertView(withData("d", 1, {{"endpoint_name", "login"}})), nullptr)
        << "another endpoint is an ordinary error";
}

TEST_F(StandardAlert, TheTopControllerIsWhatTheUserSees) {
    using platform::ui::NavigationController;
    using platform::ui::ViewController;
    auto first = std::make_shared<ViewController>();
    auto navigation = std::make_shared<NavigationController>(first);
    // Replaces the plain controller from SetUp, as topViewController takes no argument and starts
    // from the window's root.
    host.setRootViewController(navigation);
    EXPECT_EQ(topViewController(), first);
    auto second = std::make_shared<ViewController>();
    navigation->pushViewController(second, false);
    // Lets the push settle before the top controller is read; the same wait follows the
    // presentation below.
    host.advance(platform::seconds(0.5));
    EXPECT_EQ(topViewController(), second);

    auto modal = std::make_shared<ViewController>();
    // Presented from the navigation controller itself, so the search has to go past the pushed
    // controller to what covers it.
    navigation->present(modal, false);
    host.advance(platform::seconds(0.5));
    EXPECT_EQ(topViewControllerWithRootViewController(navigation), modal)
        << "through the navigation controller's visible controller";
    auto plain = std::make_shared<ViewController>();
    // With nothing presented or contained, a controller is its own top, and null gives null.
    EXPECT_EQ(topViewControllerWithRootViewController(plain), plain);
    EXPECT_EQ(topViewControllerWithRootViewController(nullptr), nullptr);
}

} // namespace
} // namespace payment
