#pragma once

#include "payment/model/KLVJSCheckoutTransaction.h"
#include "payment/model/KLVJSTransactionProgressScreen.h"
#include "payment/model/Value.h"

#include "platform/foundation/Bytes.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace payment {

inline constexpr const char* kKeyTxID = "tx_id";

// One answer of a gateway payment endpoint, read through accessors; a value of the wrong type
// reads as none, and nothing is ever refused.
class KLVJSCheckoutTXGWResponse {
public:
    using ProgressScreenPtr = std::shared_ptr<KLVJSTransactionProgressScreen>;

    // Without a dictionary (no network, for one) every accessor answers none.
    static std::shared_ptr<KLVJSCheckoutTXGWResponse>
    responseWithDictionary(const std::optional<Json>& dictionary);

    const std::optional<Json>& internalDict() const { return internalDict_; }

    std::optional<std::string> txID() const;
    const Json* screens() const;
    std::optional<std::string> action() const;
    std::optional<std::string> firstScreenName() const;
    std::optional<std::string> readerMessage() const;
    const Json* readerDictionary() const;
    const Json* unprotectedCommands() const;
    const Json* readerRequests() const;
    // The Base64 command that leaves the reader's protected session; none when absent, empty
    // or not Base64.
    std::optional<platform::Bytes> leaveProtectedSessionCommandData() const;
    // Progress screens by their reference as a number; none without any notification screens.
    std::optional<std::map<long long, ProgressScreenPtr>> notificationScreens() const;
    // The first screen named by "show_screen" that reads as a progress screen.
    ProgressScreenPtr progressScreen() const;
    // Read on first use and kept; an empty transaction when the answer has none.
    std::shared_ptr<KLVJSCheckoutTransaction> checkoutTransaction() const;

private:
    std::optional<std::string> string(std::string_view key) const;
    const Json* dictionary(std::string_view key) const;
    const Json* array(std::string_view key) const;

    std::optional<Json> internalDict_;
    mutable std::shared_ptr<KLVJSCheckoutTransaction> checkoutTransactionInternal_;
};

} // namespace payment
