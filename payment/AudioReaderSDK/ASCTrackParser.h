#pragma once

#include <map>
#include <optional>
#include <string>

namespace payment {

// Card fields by key: "accountNumber", "cardholderName", "lastName", "firstName",
// "expirationYear", "expirationMonth", "serviceCode", "discretionaryData"; each present only when
// found.
using ASCCardFields = std::map<std::string, std::string>;

// The fields of the clear text of magnetic tracks 1 (format B, or "*" in place of the format
// code) and 2 of a financial card; a missing or empty track is absent. Track 2's account number,
// expiry, service code and discretionary data replace track 1's. None when both are absent or
// either is malformed. The result holds the full card number: it must never reach a log or a
// file, and should be wiped (platform::secureZero) when done with.
std::optional<ASCCardFields>
PREFIX_msProcessFinancialCard(const std::optional<std::string>& track1,
                              const std::optional<std::string>& track2);

// Wipes every value of the fields, then empties them.
void wipeCardFields(ASCCardFields& fields);

} // namespace payment
