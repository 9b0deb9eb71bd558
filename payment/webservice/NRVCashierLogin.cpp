/*
 * Takes a merchant into and out of a session with the back end and checks that session's token.
 * Both login entry points clear the old session and pass through dispatchedLogin, which either
 * parks the call in waitingLogins_ or hands it to forcedLogin. A parked call is woken by its own
 * timer or by locationSettled, whichever comes first, and then starts again at dispatchedLogin.
 * The answer ends in takeLoginAnswer, which fills or clears the token, settings, account details
 * and price formatter together. Completions of answered requests are posted to the main queue,
 * while some early refusals call them directly.
 */
#include "payment/model/HashValue.h"
#include "payment/model/JsonAccess.h"
#include "payment/webservice/CurrentLocale.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"
#include "payment/webservice/WebServiceAnswer.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/dispatch/MainQueue.h"

namespace payment {

using platform::Error;

// Gives no string while there is no formatter, as after a failed login. An absent value is not an
// error: it is formatted as a default-constructed Decimal.
std::optional<std::string>
NRVCashierWebService::priceStringForValue(const std::optional<Decimal>& value) const {
    auto formatter = priceFormatter();
    if (!formatter) {
        return std::nullopt;
    }
    return formatter->stringFromNumber(value.value_or(Decimal()));
}

void NRVCashierWebService::loginWithUsername(const std::string& username,
                                             const std::string& password, bool shouldHashPassword,
                                             SuccessCompletion completion) {
    // The session goes before any waiting starts, so the old merchant's state is not used while
    // the new login is parked.
    invalidateLogin();
    // The count lives in the service and not in the call, so it has to start again here for the
    // new login to get its full number of waits.
    dispatchedLoginCalls_ = 0;
    dispatchedLogin(username, password, shouldHashPassword, "", std::move(completion));
}

void NRVCashierWebService::loginWithToken(const std::string& token, SuccessCompletion completion) {
    invalidateLogin();
    dispatchedLoginCalls_ = 0;
    // The hashing flag has no effect on this path, because forcedLogin hashes only a password that
    // is not empty.
    dispatchedLogin("", "", true, token, std::move(completion));
}

// A first location fix usually comes within seconds of start; the back end prefers logins with
// one, but a login never waits for one longer than nine seconds, nor once the device refused it.
void NRVCashierWebService::dispatchedLogin(const std::string& username, const std::string& password,
                                           bool shouldHashPassword, const std::string& token,
                                           SuccessCompletion completion) {
    // Counts this pass before comparing. With a limit of N, passes 1 to N may each wait about a
    // second, and pass N + 1 sends the login whether or not a location is known.
    ++dispatchedLoginCalls_;
    if (dispatchedLoginCalls_ <= maxLoginDispatches && !isLocationSettled()) {
        // Captures copies, since the reference parameters are gone by the time the timer fires.
        // The completion is copied and not moved because the stored block is const inside.
        waitForLocation([=, this] {
            dispatchedLogin(username, password, shouldHashPassword, token, completion);
        });
        return;
    }
    forcedLogin(username, password, shouldHashPassword, token, std::move(completion));
}

// Parks a login under a fresh key with a one-second timer. The weak pointer to alive_ lets the
// timer's block notice that the service is gone before it touches this.
void NRVCashierWebService::waitForLocation(std::function<void()> retry) {
    uint64_t key = ++lastWaitingLogin_;
    std::weak_ptr<bool> alive = alive_;
    auto timer = platform::mainQueue().after(platform::seconds(1), [this, alive, key] {
        if (!alive.expired()) {
            resumeWaitingLogin(key);
        }
    });
    waitingLogins_[key] = WaitingLogin{timer, std::move(retry)};
}

void NRVCashierWebService::resumeWaitingLogin(uint64_t key) {
    // Taking the entry out before running it means that the timer and a location report cannot
    // both resume the same login. It also lets retry park the login again under a new key while
    // this one is being handled.
    auto waiting = waitingLogins_.extract(key);
    if (waiting.empty()) {
        return;
    }
    // When a location report got here first the timer is still pending, so it is cancelled.
    platform::mainQueue().cancel(waiting.mapped().timer);
    waiting.mapped().retry();
}

// The answer comes from inside the location manager's report; the logins go on after it.
void NRVCashierWebService::locationSettled() {
    std::weak_ptr<bool> alive = alive_;
    // Only keys are handed on. Resuming a login removes its entry from this map and may add
    // another, which must not happen during the loop.
    for (const auto& entry : waitingLogins_) {
        platform::mainQueue().async([this, alive, key = entry.first] {
            if (!alive.expired()) {
                resumeWaitingLogin(key);
            }
        });
    }
}

// The password is taken by value because it may be replaced by its digest before it is sent.
void NRVCashierWebService::forcedLogin(const std::string& username, std::string password,
                                       bool shouldHashPassword, const std::string& token,
                                       SuccessCompletion completion) {
    // Time may have passed since the entry point cleared the session, so whatever was set up
    // during the wait is cleared too.
    invalidateLogin();
    // An empty password stays empty. Its digest would be a non-empty text and would slip past the
    // credentials check below.
    if (!password.empty() && shouldHashPassword) {
        password = sha256String(password);
    }
    // Exactly one way of logging in is accepted. A username with a password passes, a token alone
    // passes, but a username and password together with a token are refused, as is a username
    // alone.
    bool credentials = !username.empty() && !password.empty() && token.empty();
    bool tokenOnly = !token.empty() && username.empty() && password.empty();
    if (!credentials && !tokenOnly) {
        if (completion) {
            completion(false, cashierWebService::invalidParameterError());
        }
        return;
    }
    NamedParameters parameters = deviceContext();
    addLanguagePair(parameters);
    parameters[kKeyAPIKey] = Value(apiKeySafe());
    if (credentials) {
        parameters[kKeyUsername] = Value(username);
        parameters[kKeyPassword] = Value(password);
        parameters[kKeyHashed] = Value(Json(shouldHashPassword));
    } else {
        parameters[kKLVKeyAccessToken] = Value(token);
    }
    std::weak_ptr<bool> alive = alive_;
    requestWithTarget(kTargetAuth, kMethodLogin, std::move(parameters),
                      JSONRPCCallOptions{{}, 1, loginTimeoutInterval, true},
                      [=, this](const JSONRPCMethodCall&, const Value& result,
                                const std::optional<Error>& error) {
                          // If the service was destroyed while the request ran, the answer is
                          // dropped and the completion is not called.
                          if (alive.expired()) {
                              return;
                          }
                          // An error is passed on as an empty value, so a failed login takes the
                          // same clearing path as an answer without a token.
                          takeLoginAnswer(error ? Value() : result);
                          if (completion) {
                              // Success is read after the answer was taken in, and before the hop
                              // to the main queue. An answer without a token therefore reports
                              // false even when error is empty.
                              bool success = isLoggedIn();
                              onMainQueue([=] { completion(success, error); });
                          }
                      });
}

// A failed login or an answer without a token leaves the merchant logged out with nothing kept, so
// no settings or account details ever belong to a session that does not exist.
void NRVCashierWebService::takeLoginAnswer(const Value& result) {
    {
        // The lock covers just this reset and is taken again for the new formatter, so the calls
        // in between run without holding mutex_.
        std::lock_guard lock(mutex_);
        priceFormatter_.reset();
    }
    const Json* answer = dictionaryOf(result);
    auto token = answer ? stringForKey(*answer, kKLVKeyAccessToken) : std::nullopt;
    if (!token || token->empty()) {
        invalidateLogin();
        return;
    }
    const Json* data = dictionaryForKey(*answer, "data");
    setAccessToken(token);
    // This is null when the answer's business has no three-byte currency code, and then no price
    // formatter is made below either.
    userDefaults_ = NRVCashierUserDefaults::initWithJson(answer, settingsWriter_);
    accountDetails_ = data ? KLVJSAccountDetails::initWithJson(data) : nullptr;
    std::lock_guard lock(mutex_);
    priceFormatter_ = userDefaults_ ? userDefaults_->newCurrencyFormatter() : nullptr;
}

void NRVCashierWebService::logoutWithCompletionBlock(SuccessCompletion completion) {
    // Without a session there is nothing to tell the back end. Leftovers are cleared and the
    // completion reports success before this method returns.
    if (!isLoggedIn()) {
        invalidateLogin();
        if (completion) {
            completion(true, std::nullopt);
        }
        return;
    }
    // The parameters are gathered before invalidateLogin, because they describe the session that
    // it clears. The merchant is logged out locally at once, whatever the back end answers.
    NamedParameters parameters = tokenParameters();
    addApps(parameters);
    invalidateLogin();
    requestWithTarget(kTargetAuth, kMethodLogout, std::move(parameters),
                      JSONRPCCallOptions{ResultClass::string()},
                      [completion](const JSONRPCMethodCall&, const Value& result,
                                   const std::optional<Error>& error) {
                          const std::string* text = result.text();
                          // Only the exact text "ok" counts as success. The result affects what
                          // the completion hears, not the local state.
                          bool success = text && *text == "ok";
                          if (completion) {
                              onMainQueue([=] { completion(success, error); });
                          }
                      });
}

void NRVCashierWebService::checkIfAccessTokenIsValidWithCompletionBlock(
    SuccessCompletion completion) {
    if (!completion) {
        return;
    }
    if (!isLoggedIn()) {
        onMainQueue([completion] { completion(false, std::nullopt); });
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyLanguage] = Value(CurrentLocale::klv_preferredLanguage());
    requestWithTarget(
        kTargetAuth, "accesstokenIsValid", std::move(parameters),
        JSONRPCCallOptions{{}, 0, 10.0, true},
        [completion](const JSONRPCMethodCall&, const Value&, const std::optional<Error>& error) {
            // Only an error that names the access token as invalid makes the result false. A
            // timeout, for example, reports true together with its error, so callers should look
            // at both.
            bool valid = !(error && cashierWebService::isInvalidAccessTokenError(*error));
            onMainQueue([=] { completion(valid, error); });
        });
}

void NRVCashierWebService::acquireAuthenticationTokenWithCompletionBlock(
    TextCompletion completion) {
    if (!completion) {
        return;
    }
    NamedParameters parameters = deviceContext();
    addLanguagePair(parameters);
    // A logged-in merchant is identified by the access token. Otherwise the app introduces itself
    // with its client id and secret, and this method adds only one of the two forms.
    if (isLoggedIn()) {
        parameters[kKLVKeyAccessToken] = Value(currentAccessToken());
    } else {
        parameters["client_id"] = Value("ios");
        parameters["client_secret"] = Value(configuration_.otpClientSecret());
    }
    requestWithTarget(kTargetAuth, "getOtp", std::move(parameters), JSONRPCCallOptions{{}, 0},
                      [completion](const JSONRPCMethodCall&, const Value& result,
                                   const std::optional<Error>& error) {
                          const Json* answer = dictionaryOf(result);
                          auto token = answer ? stringForKey(*answer, "otpToken") : std::nullopt;
                          onMainQueue([=] { completion(token, error); });
                      });
}

} // namespace payment
