/*
 * Checks the values reported about device, location and app, the stored identifier, and one
 * JSON-RPC call from sending to its result. The context tests call a function directly and compare
 * the text or dictionary it gives. Screen size and the source of the vendor identifier are shared
 * by the whole process, so a test sets them itself before it reads what depends on them. The
 * request test runs against a backend double and moves the loop's time forward by hand, which lets
 * a 30 s time-out pass without a real wait.
 */
#include "payment/webservice/KLVWebService.h"
#include "payment/webservice/DeviceHardware.h"
#include "payment/webservice/KLVCashierWebServiceConfiguration.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "payment/webservice/tests/BackendFixture.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/tests/TempDir.h"

#include <fstream>

using namespace payment;
using namespace payment::test;
using nlohmann::json;

// A simulator's name depends on the screen size of the shared device: at 1024 x 768 x86_64 is an
// iPad, at 375 x 667 i386 is an iPhone. The size is therefore set before these lookups. An
// identifier without a known name, such as aarch64, comes back unchanged.
TEST(RequestContext, ModelNamesAndFamilies) {
    platform::Device::current().setScreenSize(1024, 768);
    EXPECT_EQ(DeviceHardware::modelNameForModelIdentifier("iPad3,4"), "iPad 4 (WiFi)");
    EXPECT_EQ(DeviceHardware::modelNameForModelIdentifier("x86_64"), "iPad Simulator");
    platform::Device::current().setScreenSize(375, 667);
    EXPECT_EQ(DeviceHardware::modelNameForModelIdentifier("i386"), "iPhone Simulator");
    platform::Device::current().setScreenSize(1024, 768);
    EXPECT_EQ(DeviceHardware::modelNameForModelIdentifier("aarch64"), "aarch64");
    EXPECT_EQ(DeviceHardware::deviceFamily("iPod5,1"), 1);
    EXPECT_EQ(DeviceHardware::deviceFamily("iPad2,5"), 2);
    EXPECT_EQ(DeviceHardware::deviceFamily("x86_64"), 4);
}

TEST(RequestContext, LocationDictionaryFollowsTheLastFix) {
    KLVWebService webService;
    EXPECT_FALSE(webService.hasLocation());
    EXPECT_EQ(webService.locationDictionary(), json::object());
    // 1700000000 seconds after the Unix epoch is 22:13:20 UTC on 14 November 2023, which is why
    // the expected text ends in +0000.
    KLVLocation fix{52.5, 13.25, 65, Date(std::chrono::seconds(1700000000))};
    webService.setLocation(fix);
    EXPECT_EQ(webService.locationDictionary(), (json{{"lat", 52.5},
                                                     {"lon", 13.25},
                                                     {"horizontal_accuracy", 65.0},
                                                     {"time_stamp", "2023-11-14T22:13:20+0000"}}));
    // A fix without a time still counts as a location: its time_stamp key stays, with an empty
    // text. Clearing the fix itself is what brings back the empty object.
    fix.timestamp.reset();
    webService.setLocation(fix);
    EXPECT_EQ(webService.locationDictionary()["time_stamp"], "");
    EXPECT_TRUE(webService.hasLocation());
    webService.setLocation(std::nullopt);
    EXPECT_FALSE(webService.hasLocation());
    EXPECT_EQ(webService.locationDictionary(), json::object());
}

TEST(RequestContext, AppDictionariesReadTheInformationFile) {
    platform::test::TempDir dir;
    std::ofstream(dir / "info.json") << R"({"identifier":"app.till","version":"412"})";
    EXPECT_EQ(KLVWebService::appDictWithInfoFile(dir / "info.json"),
              (json{{"id", "app.till"}, {"version", "412"}, {"version_name", "???"}}));
    EXPECT_EQ(KLVWebService::appDictWithInfoFile(dir / "missing.json"),
              (json{{"id", "???"}, {"version", "???"}, {"version_name", "???"}}));
    EXPECT_EQ(KLVWebService::appDictWithBundleType(7)["id"], "???");
}

TEST(RequestContext, ThePersistentIdentifierIsKeptInTheSettingsWithoutAVendorIdentifier) {
    platform::test::TempDir dir;
    platform::UserDefaults defaults(dir / "defaults.json");
    // With no source for a vendor identifier, one is made and stored. Its 36 characters are the
    // length of a UUID with hyphens, and the second call has to return the stored one instead of
    // making another.
    PersistentIdentifier::setVendorIdentifier(nullptr);
    std::string made = PersistentIdentifier::nrv_persistentIdentifier(defaults);
    EXPECT_EQ(made.size(), 36u);
    EXPECT_EQ(defaults.stringForKey("NRVPersistentIdentifier"), made);
    EXPECT_EQ(PersistentIdentifier::nrv_persistentIdentifier(defaults), made);
    // A vendor identifier wins even though the settings already hold a made one.
    PersistentIdentifier::setVendorIdentifier([] { return std::string("V-1"); });
    EXPECT_EQ(PersistentIdentifier::nrv_persistentIdentifier(defaults), "V-1");
}

class WebServiceRequestTest : public BackendFixture {};

TEST_F(WebServiceRequestTest, RequestsGoToTheEnvironmentsApiWithTheirOptions) {
    auto environment = *KLVCashierWebServiceConfiguration::webServiceConfigurationWithName(
        "Double", backend().apiURL(), backend().origin() + "/", backend().origin(),
        backend().origin(), 9);
    environment.setPinnedFingerprints(backend().chainFingerprints());
    environment.setAuthorityFile(backend().authorityFile());
    // The first rule serves one request and delays its answer, so that attempt runs into the
    // time-out. The next request falls to the second rule and gets the result.
    backend().setRules(json::array(
        {{{"rpc", "merchantSettings"}, {"times", 1}, {"delay", 1}},
         backenddouble::BackendDouble::resultRule("merchantSettings", {{"ok", true}})}));

    KLVWebService webService;
    webService.useEnvironment(environment);
    EXPECT_EQ(webService.serviceURL(), backend().apiURL());
    // The callback writes here by reference, so this has to outlive the call.
    Outcome outcome;
    webService.requestWithTarget("0.1/user", "merchantSettings", {{"accesstoken", Value("t")}},
                                 JSONRPCCallOptions{ResultClass::plain(), 1, 30, true},
                                 [&](const JSONRPCMethodCall&, const Value& result,
                                     const std::optional<platform::Error>& error) {
                                     outcome.done = true;
                                     outcome.result = result;
                                     outcome.error = error;
                                 });
    // Time moves only once the first request has arrived, so the time-out hits a call under way.
    // 29.9 s leaves it open, another 0.1 s makes 30 s, and the further 0.5 s gives the second
    // attempt room to start.
    ASSERT_TRUE(loop.runUntil([&] { return backend().requests().size() == 1; }));
    loop.advance(platform::seconds(29.9));
    EXPECT_FALSE(outcome.done) << "the call's own time-out is 30 s";
    loop.advance(platform::seconds(0.1));
    loop.advance(platform::seconds(0.5));
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.result, Value(Json{{"ok", true}}));
    auto seen = backend().requests();
    // Two requests without an error show that the time-out led to a new attempt, not to a failed
    // outcome.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1]["path"], "/api/0.1/user");
}
