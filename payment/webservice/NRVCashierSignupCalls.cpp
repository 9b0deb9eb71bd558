/*
 * Carries a merchant through signup, one form step at a time, and uploads pictures of identity
 * documents. Fetching a step is a single request whose parameters depend on how far the signup has
 * come. An upload first leaves for a background queue, where the picture is scaled, encoded as
 * JPEG and turned into base64, and then returns to the main queue to be sent. The session id ties
 * steps and uploads together when the caller has one.
 */
#include "payment/model/ImageScaling.h"
#include "payment/webservice/JpegEncoding.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"
#include "payment/webservice/WebServiceAnswer.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/foundation/Base64.h"

namespace payment {

using platform::Error;

namespace {

constexpr platform::ui::Size idImageBounds{600, 800};
constexpr double idImageJpegQuality = 0.5;
constexpr double nextStepTimeout = 30;
constexpr double idImageUploadTimeout = 60;

// Takes the only reference the upload holds, so the full-size picture is gone as soon as it
// is scaled. None when the picture cannot be scaled or encoded.
std::optional<std::string> idImageBase64(platform::ui::Image::Ptr image) {
    // An absent picture skips scaling, and an absent scaled picture skips encoding, so each
    // failure ends in the one check below.
    auto scaled = image ? webservice_imageScaledToAspectFitSize(*image, idImageBounds) : nullptr;
    image.reset();
    // Runs after the original was released, so the full picture and the encoded data need not be
    // in memory together.
    auto jpeg = scaled ? jpegRepresentation(*scaled, idImageJpegQuality) : std::nullopt;
    if (!jpeg || jpeg->empty()) {
        return std::nullopt;
    }
    // Base64 turns every 3 bytes into 4 characters, so a JPEG of 300,000 bytes is sent as 400,000
    // characters.
    return platform::base64Encode(*jpeg);
}

// Builds the answer handler for an upload. Success needs a non-empty text and no error: "abc"
// gives true with that text, while an empty text gives false with no error and the empty text.
JSONRPCResponseHandler::Completion
uploadAnswer(const NRVCashierWebService::UploadCompletion& completion) {
    return [completion](const JSONRPCMethodCall&, const Value& result,
                        const std::optional<Error>& error) {
        if (!completion) {
            return;
        }
        // The pointer reaches into result, which is only lent to this handler. The text is copied
        // below, before the block for the main queue captures it.
        const std::string* answer = error ? nullptr : result.text();
        std::optional<std::string> text;
        if (answer) {
            text = *answer;
        }
        onMainQueue([=] { completion(text && !text->empty(), error, text); });
    };
}

} // namespace

void NRVCashierWebService::getNextStepsWithFormResults(const std::optional<Json>& formResults,
                                                       const std::shared_ptr<NRVJSCountry>& country,
                                                       const std::optional<std::string>& sessionID,
                                                       SignupStepCompletion completion) {
    // Each optional part is added only when present, so the first request of a signup may carry
    // little more than the device context.
    NamedParameters parameters = deviceContext();
    if (auto isoCode = country ? country->isoCode() : std::nullopt) {
        parameters[kKeyCountryIsoCode] = Value(*isoCode);
    }
    if (formResults) {
        parameters[kKeyGetNextStepSignupForm] = Value(*formResults);
    }
    if (sessionID) {
        parameters[kKeyGetNextStepSessionID] = Value(*sessionID);
    }
    // Signup also works before there is an account, so being logged in is not required; a token is
    // added when there is one.
    if (isLoggedIn()) {
        parameters[kKLVKeyAccessToken] = Value(currentAccessToken());
    }
    // Filled-in forms may open the merchant's account: such a step is resent only when it
    // never reached the back end.
    JSONRPCCallOptions options{ResultClass::of<KLVJSSignupStep>(), 1, nextStepTimeout,
                               !formResults.has_value()};
    requestWithTarget(kTargetSignup, kMethodGetNextStep, std::move(parameters), options,
                      [completion](const JSONRPCMethodCall&, const Value& result,
                                   const std::optional<Error>& error) {
                          if (!completion) {
                              return;
                          }
                          // A step that comes with an error is dropped. Without an error the
                          // completion still reports false when the answer holds no step.
                          auto step = error ? nullptr : recordOf<KLVJSSignupStep>(result);
                          onMainQueue([=] { completion(!error && step, step, error); });
                      });
}

// Takes over the picture by value, so a caller who moves it in keeps no reference, and its memory
// can be released as soon as it is scaled.
void NRVCashierWebService::uploadIdImage(platform::ui::Image::Ptr image,
                                         const std::optional<std::string>& fieldRef,
                                         const std::optional<std::string>& sessionId,
                                         UploadCompletion completion) {
    // These two are refused at once, inside this call, while a picture that turns out unusable is
    // reported later on the main queue.
    if (!image || !fieldRef) {
        if (completion) {
            completion(false, cashierWebService::invalidParameterError(), std::nullopt);
        }
        return;
    }
    // Holds copies, as the reference parameters are gone when it runs. It also uses this, so it
    // may be called only after checking that the service still exists.
    auto send = [this, fieldRef = *fieldRef, sessionId, completion](const std::string& fileData) {
        NamedParameters parameters = deviceContext();
        if (sessionId) {
            parameters[kKeyGetNextStepSessionID] = Value(*sessionId);
        }
        parameters[kKeyImageMimeType] = Value(kImageMimeTypeJpeg);
        parameters[kKeyImageFileData] = Value(fileData);
        parameters[kKeyUploadIdImageFieldRef] = Value(fieldRef);
        requestWithTarget(kTargetSignup, kMethodUploadIdImage, std::move(parameters),
                          JSONRPCCallOptions{{}, 1, idImageUploadTimeout},
                          uploadAnswer(completion));
    };
    std::weak_ptr<bool> alive = alive_;
    // The block is mutable so that its captures can be moved out. A const block would copy them,
    // and the picture would then keep a second reference.
    platform::globalQueue().async([image = std::move(image), send = std::move(send),
                                   completion = std::move(completion), alive]() mutable {
        auto fileData = idImageBase64(std::move(image));
        // Moved on, so that what the caller's blocks hold is let go on the main queue only.
        onMainQueue([fileData = std::move(fileData), send = std::move(send),
                     completion = std::move(completion), alive] {
            // A failed conversion is reported even if the service is gone, since that needs only
            // the completion. Sending needs the service, so with the service gone a converted
            // picture is dropped and the completion is not called.
            if (!fileData) {
                if (completion) {
                    completion(false, cashierWebService::invalidParameterError(), std::nullopt);
                }
            } else if (!alive.expired()) {
                send(*fileData);
            }
        });
    });
}

} // namespace payment
