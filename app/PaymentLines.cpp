/*
 * Builds the console sentences for a payment's steps as plain strings; logging them is left to the
 * caller. The lines share a few helpers: `sale` names the payment, and `explained` turns an error
 * into a reason, its underlying cause and its code. The functions keep no state, so equal
 * arguments give equal text, which `PaymentBookkeeping::say` relies on to drop repeats.
 */
#include "app/PaymentLines.h"

#include "payment/checkout/KLVKelvoSDKError.h"
#include "platform/foundation/OutsideText.h"

#include <map>

namespace {

// What the payment package's own codes mean to a merchant.
std::string sdkReason(long code) {
    static const std::map<long, const char*> reasons = {
        {payment::KLVKelvoSDKErrorGeneral, "the payment package failed"},
        {payment::KLVKelvoSDKErrorCheckoutProposal,
         "the payment service asks for another step first"},
        {payment::KLVKelvoSDKErrorLoginFailed, "the login failed"},
        {payment::KLVKelvoSDKErrorNotLoggedIn, "nobody is logged in"},
        {payment::KLVKelvoSDKErrorAlreadyLoggedIn, "a merchant is logged in already"},
        {payment::KLVKelvoSDKErrorCheckoutFailed, "the checkout failed"},
        {payment::KLVKelvoSDKErrorCheckoutInProgress, "another payment is under way"},
    };
    // A code that is not in the table gets the same words as the general failure, so the sentence
    // is never left without a reason.
    auto found = reasons.find(code);
    return found != reasons.end() ? found->second : "the payment package failed";
}

// The page's reference opens every line; written escaped, so that no reference can end the
// line and forge one of its own.
std::string sale(const std::string& reference) {
    return "payment " + platform::escapedForConsole(reference);
}

std::string codeOf(const platform::Error& error) {
    // The leading space lets callers append this directly: domain "PaymentStatus" with code 0
    // gives " (PaymentStatus 0)".
    return " (" + error.domain + " " + std::to_string(error.code) + ")";
}

std::string underlyingReason(const platform::Error& error) {
    // Brings its own ": " or is empty, so callers can append it without a test. An underlying
    // error with an empty description counts as none.
    return error.underlying && !error.underlying->description.empty()
               ? ": " + platform::escapedForConsole(error.underlying->description)
               : "";
}

// The reason in words, then the error's domain and code for whoever looks it up.
std::string explained(const platform::Error& error) {
    // For the package's own domain the code picks the words and the description is not used; for
    // other domains the description is the reason. An error of another domain with the description
    // "no answer", code 0 and no underlying error reads "no answer", then the domain and 0 in
    // brackets.
    std::string reason = error.domain == payment::KLVKelvoSDKErrorDomain
                             ? sdkReason(error.code)
                             : platform::escapedForConsole(error.description);
    return reason + underlyingReason(error) + codeOf(error);
}

} // namespace

std::string paymentLoginFirstLine(const std::string& reference) {
    return sale(reference) + ": the merchant logs in first";
}

std::string paymentLoginFailedLine(const std::string& reference, const platform::Error& error) {
    std::string why = underlyingReason(error);
    // The underlying cause is preferred. The error's own description steps in only for other
    // domains, because the line already says that the login failed.
    if (why.empty() && error.domain != payment::KLVKelvoSDKErrorDomain &&
        !error.description.empty()) {
        why = ": " + platform::escapedForConsole(error.description);
    }
    return sale(reference) + " not started: the login failed" + why + codeOf(error);
}

std::string paymentNotStartedLine(const std::string& reference, const std::string& why) {
    // `why` is added as it comes, without escaping; only the reference is escaped here.
    return sale(reference) + " not started: " + why;
}

std::string paymentStartedLine(const std::string& reference, const std::string& total,
                               const std::string& currency) {
    return sale(reference) + " of " + total + " " + platform::escapedForConsole(currency) +
           ": starting the checkout";
}

std::string paymentFailedLine(const std::string& reference, const platform::Error& error) {
    return sale(reference) + " failed: " + explained(error);
}

std::string paymentResultLine(const std::string& reference,
                              const payment::KLVCheckoutResult* result) {
    // A null result is a case of its own and must be caught before the code is read through the
    // pointer.
    if (!result) {
        return sale(reference) + " ended with neither a result nor an error";
    }
    const auto& code = result->transactionCode();
    std::string transaction =
        code ? ", transaction " + platform::escapedForConsole(*code) : ", no transaction";
    // Success with code T1 for reference A7 gives "payment A7 approved, transaction T1"; without
    // success or a code it gives "payment A7 not approved, no transaction".
    return sale(reference) + (result->success() ? " approved" : " not approved") + transaction;
}

std::string paymentRefusedLine(const std::string& reference,
                               const std::optional<std::string>& running,
                               const platform::Error& error) {
    // With A7 running and B2 refused, the line names both: "the request for payment B2 was
    // refused: payment A7 is under way", then the error's code.
    std::string why = running ? sale(*running) + " is under way" : explained(error);
    if (running) {
        // Added only in this case, since `explained` already ends with the code and would show it
        // twice.
        why += codeOf(error);
    }
    return "the request for " + sale(reference) + " was refused: " + why;
}

std::string paymentLeftOpenLine(const std::string& reference) {
    return sale(reference) +
           " left open by a quit: its outcome is asked of the payment service at the next start";
}

std::string paymentLeftForPageLine(const std::string& reference) {
    return sale(reference) +
           " approved and not yet taken by the page: the page gets it at the next start";
}

std::string paymentFoundOpenLine(const std::string& reference) {
    return sale(reference) +
           " found open from an earlier run: its outcome is asked of the payment service";
}

std::string paymentFoundApprovedLine(const std::string& reference) {
    return sale(reference) + " found approved from an earlier run: it goes to the page";
}

std::string paymentNeverSentLine(const std::string& reference) {
    // `PaymentBookkeeping::ask` uses this for an entry without a client identifier, just before
    // removing it.
    return sale(reference) +
           " never reached the payment service before the till stopped: nothing was charged";
}

std::string paymentAskedAfterLoginLine(const std::string& reference) {
    return sale(reference) + ": its outcome is asked once the merchant logs in";
}

std::string paymentStatusNotAnsweredLine(const std::string& reference,
                                         const platform::Error& error) {
    // `explained` closes with the bracketed code, so the promise to ask again follows after a
    // semicolon.
    return sale(reference) + ": its outcome could not be asked: " + explained(error) +
           "; it is asked again later";
}

std::string paymentStatusStillOpenLine(const std::string& reference) {
    return sale(reference) +
           ": the payment service does not know its outcome yet; it is asked again later";
}
