/*
 * Exercises the two signup calls, fetching the next step and uploading an ID image, from the
 * parameters sent to the values the completion receives. Both go to the signup path and work
 * without a login. The fixture's helpers record a completion in a Received and report a second one
 * as a failure. Timeout tests move the loop's clock by hand to just before and onto the limit,
 * then check that nothing was sent again. The upload test decodes the sent data to verify the
 * picture's size and quality.
 */
#include "payment/webservice/WebServiceErrors.h"
#include "payment/webservice/tests/CashierFixture.h"
#include "payment/webservice/tests/JpegProbe.h"

#include "platform/foundation/Base64.h"
#include "platform/ui/GraphicsContext.h"

using namespace payment;
using namespace payment::test;
using backenddouble::BackendDouble;
using nlohmann::json;
using platform::ui::Image;

namespace {

const json stepAnswer = {
    {"version", "3"},
    {"language", "de"},
    {"session_id", "c0ffee"},
    {"keep_history", 1},
    {"screens", json::array({{{"type", "information"}, {"ref", "welcome"}, {"text", "Hi"}}})}};

// Parameters that both signup calls carry. Tests copy this list and add the keys special to a
// call, so a new common parameter has to be added here.
const json deviceContextKeys = {"location", "app", "host_app", "device"};

json keysOf(const json& object) {
    json keys = json::array();
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

// Works on a copy. Both sides of a key comparison are sorted, because the order of parameters does
// not matter.
json sorted(json keys) {
    std::sort(keys.begin(), keys.end());
    return keys;
}

// A picture of `width` by `height` points, red above blue, at `scale` pixels per point.
Image::Ptr picture(double width, double height, double scale = 1) {
    return Image::render({width, height}, scale, [&](platform::ui::GraphicsContext& context) {
        context.fillRect({0, 0, width, height / 2}, platform::ui::Color::red());
        context.fillRect({0, height / 2, width, height / 2}, platform::ui::Color::blue());
    });
}

} // namespace

class CashierSignupTest : public CashierFixture {
protected:
    using ErrorRef = NRVCashierWebService::ErrorRef;
    using Upload = std::tuple<bool, std::optional<std::string>>;

    using Step = std::tuple<bool, std::shared_ptr<KLVJSSignupStep>>;

    // Uploads and keeps (success, answer) and the error in `into`.
    void upload(Received<Upload>& into, Image::Ptr image,
                std::optional<std::string> fieldRef = "id_front") {
        // The session id is fixed, and the size test expects it back among the parameters. The
        // completion holds a reference to `into`, which must therefore outlive the upload.
        webService->uploadIdImage(std::move(image), fieldRef, "c0ffee",
                                  [&into](bool success, ErrorRef error, auto answer) {
                                      // Has to come before the assignment, which sets `done` and
                                      // would hide an earlier completion.
                                      EXPECT_FALSE(into.done) << "a completion ran twice";
                                      into = {true, {success, answer}, error};
                                  });
    }
    Received<Upload> uploaded(Image::Ptr image) {
        Received<Upload> received;
        upload(received, std::move(image));
        EXPECT_TRUE(waitFor(received));
        return received;
    }
    // Asks for the next step and keeps (success, step) and the error in `into`.
    void nextStep(Received<Step>& into, const std::optional<json>& form,
                  const std::shared_ptr<NRVJSCountry>& country,
                  const std::optional<std::string>& sessionID) {
        webService->getNextStepsWithFormResults(
            form, country, sessionID,
            [&into](bool success, std::shared_ptr<KLVJSSignupStep> step, ErrorRef error) {
                // As in upload(), the check for a second completion must precede the line that
                // sets `done`.
                EXPECT_FALSE(into.done) << "a completion ran twice";
                into = {true, {success, step}, error};
            });
    }
};

// One row of optional inputs. A country object without a code is a case of its own, different from
// passing no country, so `withCountry` and `isoCode` are separate. `extraKeys` lists what must be
// sent on top of the common parameters.
struct NextStepCase {
    const char* name;
    std::optional<json> form;
    bool withCountry;
    std::optional<std::string> isoCode;
    std::optional<std::string> sessionID;
    std::optional<std::string> token;
    json extraKeys;
};

TEST_F(CashierSignupTest, NextStepSendsWhatIsGivenAndAnswersTheStep) {
    const NextStepCase cases[] = {
        {"nothing given", std::nullopt, false, std::nullopt, std::nullopt, std::nullopt,
         json::array()},
        {"all given",
         json{{"email", "ada@example.com"}},
         true,
         "DE",
         "c0ffee",
         "token-1",
         {"accesstoken", "country_iso_code", "session_id", "signup_form"}},
        {"a country without code", std::nullopt, true, std::nullopt, std::nullopt, std::nullopt,
         json::array()},
    };
    answer({BackendDouble::resultRule("getNextStep", stepAnswer)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the token left by the previous row when this row has none.
        webService->setAccessToken(c.token);
        auto country = std::make_shared<NRVJSCountry>();
        country->setIsoCode(c.isoCode);
        Received<Step> received;
        nextStep(received, c.form, c.withCountry ? country : nullptr, c.sessionID);
        ASSERT_TRUE(waitFor(received));
        auto [success, step] = received.result;
        EXPECT_TRUE(success);
        EXPECT_FALSE(received.error);
        ASSERT_TRUE(step);
        EXPECT_EQ(step->sessionId(), "c0ffee");
        EXPECT_EQ(backend().requests().back()["path"], "/api/1.0/signup");
        EXPECT_EQ(calls().back()["method"], "getNextStep");
        // Starts from a copy of the common keys, so the rows do not add to each other's
        // expectations. For "all given" the result is the four common keys plus four extra ones.
        json expected = deviceContextKeys;
        expected.insert(expected.end(), c.extraKeys.begin(), c.extraKeys.end());
        auto params = lastParams();
        EXPECT_EQ(sorted(keysOf(params)), sorted(expected));
        // value() yields null for an absent key, and the right-hand side is null when nothing was
        // given, so one line covers both sent and omitted parameters.
        EXPECT_EQ(params.value("signup_form", json()), c.form.value_or(json()));
        EXPECT_EQ(params.value("country_iso_code", json()), c.isoCode ? json(*c.isoCode) : json());
        EXPECT_EQ(params.value("accesstoken", json()), c.token ? json(*c.token) : json());
    }
    // The rows without a token succeeded as well, so a missing login neither stops the call nor
    // posts the notification.
    EXPECT_EQ(tokenInvalidatedPosts, 0) << "the signup calls have no login guard";
}

TEST_F(CashierSignupTest, AFieldValidationErrorReachesTheNextStepsCompletion) {
    // The answer nests its messages per field under "data". This test checks only that the code 20
    // arrives and that no step comes with it.
    json fieldErrors = {{"code", 20},
                        {"message", "invalid"},
                        {"data", {{"fields", {{{"field_ref", "iban"}, {"message", "Check"}}}}}}};
    answer({BackendDouble::errorRule("getNextStep", fieldErrors)});
    Received<Step> received;
    nextStep(received, json{{"iban", "AT00"}}, nullptr, "c0ffee");
    ASSERT_TRUE(waitFor(received));
    EXPECT_EQ(received.result, Step(false, nullptr));
    ASSERT_TRUE(received.error);
    EXPECT_EQ(received.error->code, 20);
}

TEST_F(CashierSignupTest, AFilledFormIsNotResentBlindlyAfterATimeOut) {
    answer({{{"rpc", "getNextStep"}, {"delay", 1}, {"result", stepAnswer}}});
    Received<Step> received;
    nextStep(received, json{{"email", "ada@example.com"}}, nullptr, std::nullopt);
    ASSERT_TRUE(waitForRequests(1));
    // 29.9 seconds pass without a completion and 0.1 more end the call, which sets the limit at 30
    // seconds.
    loop.advance(platform::seconds(29.9));
    EXPECT_FALSE(received.done);
    loop.advance(platform::seconds(0.1));
    ASSERT_TRUE(waitFor(received));
    EXPECT_TRUE(received.error->is(platform::urlErrorDomain, NRVURLErrorTimedOut));
    // Leaves time for a delayed retry to go out, so the count of one below also rules out a later
    // resend.
    loop.advance(platform::seconds(5));
    EXPECT_EQ(backend().requests().size(), 1u);
}

// The picture's size in points and its scale, followed by the pixel size the sent JPEG must have.
struct UploadSizeCase {
    double width;
    double height;
    double scale;
    int sentWidth;
    int sentHeight;
};

TEST_F(CashierSignupTest, AnIdImageIsSentAsAScaledJpegOfHalfQualityOnOneLine) {
    // The picture is fitted into 600 by 800 with its proportions kept, using the smaller of
    // 600/width and 800/height. For 1000 x 1500 that is 800/1500, so the width becomes 533.3 and
    // is sent as 533. The 300 x 400 picture is enlarged by 2, so small pictures grow as well. The
    // last row has 1200 x 800 pixels and is sent as 600 x 400.
    const UploadSizeCase cases[] = {
        {1200, 1600, 1, 600, 800}, {1200, 1200, 1, 600, 600}, {300, 400, 1, 600, 800},
        {1000, 1500, 1, 533, 800}, {600, 400, 2, 600, 400},
    };
    answer({BackendDouble::resultRule("uploadIdImage", "img-77")});
    // A token is set on purpose: the key check below shows that the upload leaves it out even when
    // one is there.
    webService->setAccessToken("token-1");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto received = uploaded(picture(c.width, c.height, c.scale));
        ASSERT_TRUE(received.done);
        EXPECT_FALSE(received.error);
        EXPECT_EQ(received.result, Upload(true, "img-77"));

        EXPECT_EQ(backend().requests().back()["path"], "/api/1.0/signup");
        EXPECT_EQ(calls().back()["method"], "uploadIdImage");
        auto params = lastParams();
        json expected = deviceContextKeys;
        expected.insert(expected.end(), {"session_id", "mime_type", "file_data", "field_ref"});
        EXPECT_EQ(sorted(keysOf(params)), sorted(expected)) << "no access token";
        EXPECT_EQ(params["mime_type"], "image/jpeg");
        EXPECT_EQ(params["field_ref"], "id_front");
        EXPECT_EQ(params["session_id"], "c0ffee");
        const std::string text = params["file_data"].get<std::string>();
        // Base64 encoders may wrap their output, and the data has to arrive as one unbroken line.
        EXPECT_EQ(text.find_first_of("\r\n "), std::string::npos);
        auto jpeg = platform::base64Decode(text);
        ASSERT_TRUE(jpeg);
        ASSERT_GE(jpeg->size(), 3u);
        // A JPEG begins with the bytes FF D8. The size check above must come first, or a short
        // result would be read past its end.
        EXPECT_EQ((*jpeg)[0], 0xFF);
        EXPECT_EQ((*jpeg)[1], 0xD8);
        auto facts = probeJpeg(*jpeg);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->width, c.sentWidth);
        EXPECT_EQ(facts->height, c.sentHeight);
        EXPECT_EQ(facts->components, 3);
        // A JPEG does not record the quality it was saved with, so the quantisation table is
        // compared with the one that quality 50 produces.
        EXPECT_EQ(facts->luminanceTable, luminanceTableForQuality(50));
    }
}

TEST_F(CashierSignupTest, AMissingImageOrFieldReferenceFailsAtOnce) {
    Received<Upload> noImage;
    upload(noImage, nullptr);
    Received<Upload> noField;
    upload(noField, picture(10, 10), std::nullopt);
    for (const auto* received : {&noImage, &noField}) {
        // The loop has not run yet, so both failures must have been delivered inside the call.
        ASSERT_TRUE(received->done);
        EXPECT_EQ(received->result, Upload(false, std::nullopt));
        EXPECT_TRUE(received->error->is(NRVJSONWebServiceErrorDomain, 100));
    }
    // Gives postponed work a chance to run before the test concludes that nothing was sent.
    loop.runPending();
    EXPECT_TRUE(backend().requests().empty());
}

TEST_F(CashierSignupTest, AnImageThatCannotBeEncodedFailsThroughTheMainQueue) {
    // Cairo returns a surface object in both cases: a valid one without pixels for 0 x 0, and one
    // in an error state for the negative width.
    const std::pair<const char*, cairo_surface_t*> cases[] = {
        {"zero size", cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0)},
        {"broken surface", cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, 5)},
    };
    for (const auto& [name, surface] : cases) {
        SCOPED_TRACE(name);
        Received<Upload> received;
        upload(received, std::make_shared<Image>(surface, 1));
        // Unlike a missing image, this failure shows only once encoding is tried, so it cannot be
        // reported inside the call.
        EXPECT_FALSE(received.done) << "the encoding runs off the main queue";
        ASSERT_TRUE(waitFor(received));
        EXPECT_EQ(received.result, Upload(false, std::nullopt));
        EXPECT_TRUE(received.error->is(NRVJSONWebServiceErrorDomain, 100));
    }
    EXPECT_TRUE(backend().requests().empty());
}

// A timed-out upload may have reached the back end: it is not sent again behind the merchant's
// back.
TEST_F(CashierSignupTest, AnUploadWaitsSixtySecondsAndIsSentOnce) {
    answer({{{"rpc", "uploadIdImage"}, {"delay", 1}, {"result", "img-77"}}});
    Received<Upload> received;
    upload(received, picture(40, 40));
    ASSERT_TRUE(waitForRequests(1));
    // The same two-step check as for the next step, with twice the limit: nothing after 59.9
    // seconds, the timeout at 60.
    loop.advance(platform::seconds(59.9));
    EXPECT_FALSE(received.done);
    loop.advance(platform::seconds(0.1));
    ASSERT_TRUE(waitFor(received));
    EXPECT_TRUE(received.error->is(platform::urlErrorDomain, NRVURLErrorTimedOut));
    // The caller can tell from this that the image may have arrived, which a plain refusal would
    // not mean.
    EXPECT_TRUE(cashierWebService::isOutcomeUnknownError(*received.error));
    loop.advance(platform::seconds(5));
    EXPECT_EQ(backend().requests().size(), 1u);
}

TEST_F(CashierSignupTest, OnlyANonEmptyTextAnswerIsASuccessfulUpload) {
    // An empty text is handed on as it is but does not count as success, and an object yields no
    // text. Neither produces an error, so a caller must look at the success flag and not just at
    // the error.
    const std::pair<json, Upload> cases[] = {
        {json(""), {false, ""}},
        {json{{"ref", "img"}}, {false, std::nullopt}},
    };
    for (const auto& [result, expected] : cases) {
        SCOPED_TRACE(result.dump());
        answer({BackendDouble::resultRule("uploadIdImage", result)});
        auto received = uploaded(picture(40, 40));
        EXPECT_EQ(received.result, expected);
        EXPECT_FALSE(received.error);
    }
    // A refusal differs from the answers above in that its error, here code 7, is passed on.
    answer({BackendDouble::errorRule("uploadIdImage", {{"code", 7}, {"message", "too blurry"}})});
    auto refused = uploaded(picture(40, 40));
    EXPECT_EQ(refused.result, Upload(false, std::nullopt));
    EXPECT_EQ(refused.error->code, 7);
}
