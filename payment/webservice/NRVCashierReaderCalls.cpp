/*
 * Makes two back-end calls about card readers: one records quality indicators in the log, the
 * other asks which firmware a reader should get. Both check their arguments first, then send the
 * device context with the current access token. Refusals and answers alike reach the completion
 * through the main queue, so callers see one order of events.
 */
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"
#include "payment/webservice/WebServiceAnswer.h"
#include "payment/webservice/WebServiceErrors.h"

namespace payment {

using platform::Error;

void NRVCashierWebService::logQualityIndicators(const std::optional<Json>& message,
                                                const std::optional<std::string>& identifier,
                                                std::function<void(ErrorRef error)> completion) {
    // Nothing is sent unless both parts are there. The refusal is posted and not called directly,
    // so the completion does not run inside this call.
    if (!message || !identifier) {
        if (completion) {
            onMainQueue([completion] { completion(cashierWebService::invalidParameterError()); });
        }
        return;
    }
    NamedParameters parameters = deviceContext();
    parameters[kKLVKeyAccessToken] = Value(currentAccessToken());
    // The prefix marks the kind of log entry: an identifier "abc" is sent as
    // "quality_indicator#abc".
    parameters["identifier"] = Value("quality_indicator#" + *identifier);
    parameters["log_level"] = Value("info");
    parameters["message"] = Value(*message);
    requestWithTarget(
        kTargetCommon, "log", std::move(parameters), JSONRPCCallOptions{ResultClass::string()},
        [completion](const JSONRPCMethodCall&, const Value&, const std::optional<Error>& error) {
            // The answer's text is ignored, and a call without a completion is still sent, because
            // the log entry matters even if nobody waits for it.
            if (completion) {
                onMainQueue([=] { completion(error); });
            }
        });
}

void NRVCashierWebService::getFirmwareUpdateForReaderDict(const std::optional<Json>& readerDict,
                                                          FirmwareCompletion completion) {
    // Unlike the log call, this one is pointless without a taker for the answer, so no request is
    // made.
    if (!completion) {
        return;
    }
    if (!readerDict) {
        onMainQueue(
            [completion] { completion(nullptr, cashierWebService::invalidParameterError()); });
        return;
    }
    NamedParameters parameters = deviceContext();
    parameters[kKLVKeyAccessToken] = Value(currentAccessToken());
    parameters[kKeyReader] = Value(*readerDict);
    requestWithTarget(txGwURL("api/reader/get_fw_update/v1"), kMethodGetFirmwareUpdate,
                      std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<KLVFirmwareUpdateInfo>(), 1, 10.0, true},
                      [completion](const JSONRPCMethodCall&, const Value& result,
                                   const std::optional<Error>& error) {
                          // The record is read without looking at the error first, and both go to
                          // the completion. An info of null with no error means the answer held no
                          // such record.
                          auto info = recordOf<KLVFirmwareUpdateInfo>(result);
                          onMainQueue([=] { completion(info, error); });
                      });
}

} // namespace payment
