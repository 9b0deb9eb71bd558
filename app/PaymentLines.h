#pragma once

#include "payment/checkout/KLVCheckoutResult.h"
#include "platform/foundation/Error.h"

#include <optional>
#include <string>

// The console's sentences for the steps of a card payment the page asked for, each naming the
// page's reference for the sale. Nothing read from a card reaches them.
std::string paymentLoginFirstLine(const std::string& reference);
std::string paymentLoginFailedLine(const std::string& reference, const platform::Error& error);
std::string paymentNotStartedLine(const std::string& reference, const std::string& why);
std::string paymentStartedLine(const std::string& reference, const std::string& total,
                               const std::string& currency);
std::string paymentFailedLine(const std::string& reference, const platform::Error& error);
// A request the package refused because a payment is under way: it is this request that failed,
// not the payment running (named when known).
std::string paymentRefusedLine(const std::string& reference,
                               const std::optional<std::string>& running,
                               const platform::Error& error);
// Payments a quit leaves for the next start, and those a start finds.
std::string paymentLeftOpenLine(const std::string& reference);
std::string paymentLeftForPageLine(const std::string& reference);
std::string paymentFoundOpenLine(const std::string& reference);
std::string paymentFoundApprovedLine(const std::string& reference);
std::string paymentNeverSentLine(const std::string& reference);
std::string paymentAskedAfterLoginLine(const std::string& reference);
std::string paymentStatusNotAnsweredLine(const std::string& reference,
                                         const platform::Error& error);
std::string paymentStatusStillOpenLine(const std::string& reference);
// A result that is none ends a checkout that reported neither a result nor an error.
std::string paymentResultLine(const std::string& reference,
                              const payment::KLVCheckoutResult* result);
