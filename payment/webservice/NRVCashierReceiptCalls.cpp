/*
 * Has receipts sent to customers and fetches receipt images. Sending goes through
 * requestReceiptForParameters, which requires a login and reports the transaction id from the
 * answer. Fetching either downloads from an address the caller already has or first asks the back
 * end for the address of a transaction's receipt. In both cases ReceiptDownload does the transfer
 * and takes over the completion.
 */
#include "payment/model/JsonAccess.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"
#include "payment/webservice/ReceiptDownload.h"
#include "payment/webservice/WebServiceAnswer.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/foundation/URL.h"

#include <cstdint>

namespace payment {

using platform::Error;

namespace {

constexpr const char* kKeyTransactionCode = "transaction_code";

// The receipt's transaction id when the answer names one as a whole number.
std::optional<long long> transactionIdOf(const Value& result) {
    const Json* answer = dictionaryOf(result);
    const Json* id = answer ? numberForKey(*answer, kKeyTransactionId) : nullptr;
    // A fractional number such as 12.5 is not rounded but treated as no id.
    if (!id || !id->is_number_integer()) {
        return std::nullopt;
    }
    // An unsigned value such as 9223372036854775808 is one above the largest signed 64-bit number
    // and would come out negative from the conversion below, so it is refused.
    if (id->is_number_unsigned() && id->get<uint64_t>() > uint64_t(INT64_MAX)) {
        return std::nullopt;
    }
    return id->get<long long>();
}

// The lookup's "default" address when it is a non-empty absolute URL.
std::optional<std::string> defaultReceiptURL(const Value& result) {
    const Json* answer = dictionaryOf(result);
    auto url = answer ? stringForKey(*answer, kKeyTransactionReceiptURLDefault) : std::nullopt;
    if (!url || url->empty() || !platform::URL::fromString(*url)) {
        return std::nullopt;
    }
    return url;
}

} // namespace

void NRVCashierWebService::requestReceiptForParameters(const NamedParameters& parameters,
                                                       TransactionIdCompletion completion) {
    // This block refers to the parameter itself, so it may be used only until the method returns.
    // The answer handler further down captures its own copy of the completion instead.
    auto fail = [&completion](const Error& error) {
        if (completion) {
            completion(std::nullopt, error);
        }
    };
    if (!loggedInOrFail(fail)) {
        return;
    }
    NamedParameters sent = tokenParameters();
    // The caller's parameters are written last, so one with the same name as a session parameter
    // replaces it.
    for (const auto& [name, value] : parameters) {
        sent[name] = value;
    }
    requestWithTarget(kTargetPayment, kMethodReceiptRequest, std::move(sent), JSONRPCCallOptions{},
                      [completion](const JSONRPCMethodCall&, const Value& result,
                                   const std::optional<Error>& error) {
                          if (completion) {
                              // The id is read only from an answer without an error. If both id
                              // and error reach the completion empty, the back end answered but
                              // named no usable id.
                              auto id = error ? std::nullopt : transactionIdOf(result);
                              onMainQueue([=] { completion(id, error); });
                          }
                      });
}

void NRVCashierWebService::requestReceiptForTransactionCode(const std::string& transactionCode,
                                                            const std::string& emailAddress,
                                                            const std::string& phone,
                                                            TransactionIdCompletion completion) {
    // A receipt needs a transaction and at least one place to send it to, an email address or a
    // phone number. The refusal calls the completion before this method returns, whereas an answer
    // arrives later on the main queue.
    if (transactionCode.empty() || (emailAddress.empty() && phone.empty())) {
        if (completion) {
            completion(std::nullopt, cashierWebService::invalidParameterError());
        }
        return;
    }
    NamedParameters parameters{{kKeyTransactionCode, Value(transactionCode)}};
    // Only the addresses that are filled in are sent. With an email address and no phone number,
    // the request carries the transaction code and the email and has no phone entry at all.
    if (!emailAddress.empty()) {
        parameters[kKeyTransactionReceiptEmail] = Value(emailAddress);
    }
    if (!phone.empty()) {
        parameters[kKeyTransactionReceiptPhone] = Value(phone);
    }
    // The login check happens in there, so without a session it is that method which reports the
    // failure.
    requestReceiptForParameters(parameters, std::move(completion));
}

void NRVCashierWebService::getReceiptImageForTransactionCode(
    const std::string& transactionCode, const std::optional<std::string>& receiptURL,
    ImageCompletion completion) {
    if (!completion) {
        return;
    }
    // A given address wins and the transaction code is then not looked at. An empty address counts
    // as none and leads to the lookup.
    if (receiptURL && !receiptURL->empty()) {
        downloadReceiptFromURL(receiptURL, std::move(completion));
        return;
    }
    // Without an address the code is the only way to find the receipt, so an empty one ends here.
    if (transactionCode.empty()) {
        onMainQueue(
            [completion] { completion(nullptr, cashierWebService::invalidParameterError()); });
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyTransactionCode] = Value(transactionCode);
    // The download trusts whom the lookup trusted, even if the environment changes meanwhile.
    platform::HttpsTrust trust = service()->trust();
    requestWithTarget(kTargetCommon, "receiptUrls", std::move(parameters),
                      JSONRPCCallOptions{{}, 1, 10.0, true},
                      [completion, trust](const JSONRPCMethodCall&, const Value& result,
                                          const std::optional<Error>& error) {
                          // The address is looked for without checking the error. If none is
                          // found, the completion gets no image and whatever error there was,
                          // which may be empty when the answer just lacked a usable address.
                          auto url = defaultReceiptURL(result);
                          if (url) {
                              // From here the completion belongs to the download, so this handler
                              // must not call it as well.
                              ReceiptDownload::start(*url, trust, completion);
                          } else {
                              onMainQueue([=] { completion(nullptr, error); });
                          }
                      });
}

// Receipts come only over HTTPS from servers the back end's client trusts: an address taken
// from an answer must never reach a local file or a plain-HTTP host.
void NRVCashierWebService::downloadReceiptFromURL(const std::optional<std::string>& url,
                                                  ImageCompletion completion) {
    if (!completion) {
        return;
    }
    if (!url || url->empty()) {
        onMainQueue(
            [completion] { completion(nullptr, cashierWebService::invalidParameterError()); });
        return;
    }
    // The trust is read at the time of the call, as no lookup comes before this download.
    ReceiptDownload::start(*url, service()->trust(), std::move(completion));
}

} // namespace payment
