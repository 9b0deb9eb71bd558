#pragma once

#include "payment/checkout/KLVCheckoutResult.h"
#include "platform/foundation/Error.h"

#include <string>

// The console's sentences for the steps of a card payment the page asked for, each naming the
// page's reference for the sale. Nothing read from a card reaches them.
std::string paymentLoginFirstLine(const std::string& reference);
std::string paymentLoginFailedLine(const std::string& reference, const platform::Error& error);
std::string paymentNotStartedLine(const std::string& reference, const std::string& why);
std::string paymentStartedLine(const std::string& reference, const std::string& total,
                               const std::string& currency);
std::string paymentFailedLine(const std::string& reference, const platform::Error& error);
// A result that is none ends a checkout that reported neither a result nor an error.
std::string paymentResultLine(const std::string& reference,
                              const payment::KLVCheckoutResult* result);
