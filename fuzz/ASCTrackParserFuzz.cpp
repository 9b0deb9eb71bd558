// Clear magnetic tracks as a head or a card may give them: any two texts, each also taken as
// absent; what the parser answers holds only its own keys and an account number without blanks.

#include "fuzz/FuzzInput.h"
#include "payment/AudioReaderSDK/ASCTrackParser.h"

#include <set>

using namespace payment;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    static const std::set<std::string> keys{"accountNumber", "cardholderName",   "lastName",
                                            "firstName",     "expirationYear",   "expirationMonth",
                                            "serviceCode",   "discretionaryData"};
    auto [track1, track2] = fuzz::twoTexts(data, size);
    for (const auto& [one, two] :
         {std::pair{std::optional(track1), std::optional(track2)},
          std::pair{std::optional(track1), std::optional<std::string>()},
          std::pair{std::optional<std::string>(), std::optional(track2)}}) {
        auto fields = PREFIX_msProcessFinancialCard(one, two);
        if (!fields) {
            continue;
        }
        for (const auto& [key, value] : *fields) {
            fuzz::require(keys.count(key) == 1);
        }
        if (auto account = fields->find("accountNumber"); account != fields->end()) {
            fuzz::require(account->second.find(' ') == std::string::npos);
        }
        wipeCardFields(*fields);
    }
    return 0;
}
