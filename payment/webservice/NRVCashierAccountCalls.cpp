/*
 * Makes the merchant's account calls: activating the account, reading and changing its details,
 * and recording tutorial steps. Each request starts from tokenParameters() and goes out through
 * requestWithTarget. Reading and changing details share detailsAnswer, which first renews the
 * session data held by the service and then hands the parts of the answer to the caller.
 * Activation runs that same read afterwards, so the session reflects the new state before the
 * caller hears of it. Handlers that use the service check a weak reference to alive_ first,
 * because an answer may arrive after the service is gone.
 */
#include "payment/model/JsonAccess.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"
#include "payment/webservice/WebServiceAnswer.h"
#include "payment/webservice/WebServiceErrors.h"

#include <cctype>

namespace payment {

using platform::Error;

namespace {

constexpr long tutorialStepRetries = 3;

// Guard failures of the detail calls: every value none.
auto detailsFailAtOnce(const NRVCashierWebService::DetailsCompletion& completion) {
    return [completion](const Error& error) {
        if (completion) {
            completion(nullptr, nullptr, nullptr, std::nullopt, std::nullopt, error);
        }
    };
}

// Accepts "ok", "OK" and "Ok" but not "okay". The casts are needed because tolower is undefined
// for negative char values.
bool isOk(const std::string& text) {
    return text.size() == 2 && std::tolower(static_cast<unsigned char>(text[0])) == 'o' &&
           std::tolower(static_cast<unsigned char>(text[1])) == 'k';
}

} // namespace

void NRVCashierWebService::submitActivationCode(const std::string& code,
                                                ActivationCompletion completion) {
    auto fail = [&completion](const Error& error) {
        if (completion) {
            completion(nullptr, error);
        }
    };
    if (!loggedInOrFail(fail)) {
        return;
    }
    // Refused here without a request. The login check comes first, so a logged-out caller with an
    // empty code gets the login failure.
    if (code.empty()) {
        fail(cashierWebService::invalidParameterError());
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters["activation_code"] = Value(code);
    std::weak_ptr<bool> alive = alive_;
    // The default options leave the call non-idempotent, because it changes the account.
    requestWithTarget(kTargetUser, "activateAccount", std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<KLVJSAccountActivation>()},
                      [=, this](const JSONRPCMethodCall&, const Value& result,
                                const std::optional<Error>& error) {
                          auto activation =
                              error ? nullptr : recordOf<KLVJSAccountActivation>(result);
                          // Takes any arguments and ignores them, so it fits both as a plain main
                          // queue task and as the completion of the details refresh. It carries
                          // its own copies of the activation and the error, so what the refresh
                          // returns cannot replace them.
                          auto report = [=](auto&&...) {
                              if (completion) {
                                  completion(activation, error);
                              }
                          };
                          // After the service is gone `this` must not be touched, so the refresh
                          // is skipped and the outcome reported directly. Otherwise the refresh
                          // runs after a failed activation too.
                          if (alive.expired()) {
                              onMainQueue(report);
                              return;
                          }
                          // The details refresh only renews the session; its own outcome is not the
                          // caller's.
                          getDetailsWithCompletionBlock(report);
                      });
}

void NRVCashierWebService::getDetailsWithCompletionBlock(DetailsCompletion completion) {
    if (!loggedInOrFail(detailsFailAtOnce(completion))) {
        return;
    }
    // The trailing true declares this call a read that may be repeated; updateDetails leaves it
    // false because it changes data.
    requestWithTarget(kTargetUser, kMethodGetDetails, tokenParameters(),
                      JSONRPCCallOptions{{}, 1, 10.0, true}, detailsAnswer(std::move(completion)));
}

void NRVCashierWebService::updateDetails(const std::shared_ptr<NRVJSUserDetails>& user,
                                         const std::shared_ptr<NRVJSBusinessDetails>& business,
                                         const std::shared_ptr<NRVJSBankDetails>& bank,
                                         const std::optional<Json>&,
                                         const std::optional<Json>& settings,
                                         DetailsCompletion completion) {
    if (!loggedInOrFail(detailsFailAtOnce(completion))) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    addApps(parameters);
    addLanguagePair(parameters);
    // Parts that are not given are left out of the parameters instead of being sent empty: with
    // only bank details, the request names neither user, business nor settings.
    if (user) {
        parameters[kKeyDetailsUser] = Value(RecordPtr(user));
    }
    if (business) {
        parameters[kKeyDetailsBusiness] = Value(RecordPtr(business));
    }
    if (bank) {
        parameters[kKeyDetailsBank] = Value(RecordPtr(bank));
    }
    if (settings) {
        parameters[kKeyDetailsSettings] = Value(*settings);
    }
    requestWithTarget(kTargetUser, kMethodUpdateDetails, std::move(parameters),
                      JSONRPCCallOptions{}, detailsAnswer(std::move(completion)));
}

// Builds the handler for both detail calls. The session is renewed before the completion is
// queued, so a caller that then reads the service finds the new values.
JSONRPCResponseHandler::Completion
NRVCashierWebService::detailsAnswer(DetailsCompletion completion) {
    std::weak_ptr<bool> alive = alive_;
    return [=, this](const JSONRPCMethodCall&, const Value& result,
                     const std::optional<Error>& error) {
        // Null after an error and also when the result is no dictionary; in the second case the
        // caller gets every value none and no error.
        const Json* answer = error ? nullptr : dictionaryOf(result);
        // Runs even without a completion, so a caller that wants no values still renews the
        // session.
        if (answer && !alive.expired()) {
            takeDetailsAnswer(*answer);
        }
        if (!completion) {
            return;
        }
        if (!answer) {
            onMainQueue(
                [=] { completion(nullptr, nullptr, nullptr, std::nullopt, std::nullopt, error); });
            return;
        }
        const Json* settings = dictionaryForKey(*answer, kKeyDetailsSettings);
        // The answer points into the result, which is only sure to exist while this handler runs.
        // The settings are therefore copied and the records built here, before the queued task
        // needs them.
        std::optional<Json> held = settings ? std::optional<Json>(*settings) : std::nullopt;
        auto user = NRVJSUserDetails::initWithJson(dictionaryForKey(*answer, kKeyDetailsUser));
        auto business =
            NRVJSBusinessDetails::initWithJson(dictionaryForKey(*answer, kKeyDetailsBusiness));
        auto bank = NRVJSBankDetails::initWithJson(dictionaryForKey(*answer, kKeyDetailsBank));
        onMainQueue([=] { completion(user, business, bank, std::nullopt, held, error); });
    };
}

// The two members follow different rules. User defaults are replaced only when the answer yields
// new ones, so the present session survives an answer without them; account details always follow
// the answer and are cleared when it has no "data".
void NRVCashierWebService::takeDetailsAnswer(const Json& answer) {
    if (auto renewed = NRVCashierUserDefaults::initWithJson(&answer, settingsWriter_)) {
        userDefaults_ = std::move(renewed);
    }
    const Json* data = dictionaryForKey(answer, "data");
    accountDetails_ = data ? KLVJSAccountDetails::initWithJson(data) : nullptr;
}

void NRVCashierWebService::merchantTutorialUpdateWithParams(
    const std::optional<NamedParameters>& params, SuccessCompletion completion) {
    // Without a completion nothing is sent.
    if (!completion) {
        return;
    }
    // Logged out or without parameters, the caller gets false and no error, through the main queue
    // as with a real answer.
    if (!isLoggedIn() || !params || params->empty()) {
        onMainQueue([completion] { completion(false, std::nullopt); });
        return;
    }
    NamedParameters parameters = tokenParameters();
    // Added after the token parameters, so a caller's value replaces one of the same name.
    for (const auto& [name, value] : *params) {
        parameters[name] = value;
    }
    // Recording the same tutorial step again changes nothing: it may be sent again.
    requestWithTarget(kTargetPayment, "merchantTutorialUpdate", std::move(parameters),
                      JSONRPCCallOptions{{}, tutorialStepRetries, 10.0, true},
                      [completion](const JSONRPCMethodCall&, const Value& result,
                                   const std::optional<Error>& error) {
                          // Judged before queueing, because the result is a reference that the
                          // queued task could not rely on.
                          bool success = tutorialStepRecorded(result, error);
                          onMainQueue([=] { completion(success, error); });
                      });
}

// Offline the step was not recorded: reporting it as done would lose it for good, so only the
// back end's "ok" counts.
bool NRVCashierWebService::tutorialStepRecorded(const Value& result, ErrorRef error) {
    // An error outweighs any result, and a result that is not text counts as not recorded.
    const std::string* text = error ? nullptr : result.text();
    return text && isOk(*text);
}

} // namespace payment
