#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace backenddouble {

// Reader commands as the transaction gateway prepares them, Base64 encoded.
// A DEZ+ message with its general header: header word, sequence number, payload.
std::string dezCommand(uint8_t module, uint8_t command, const std::vector<uint8_t>& data = {});
// A protected DEZ+ message: opaque to the till, only the reader's session can read it.
std::string dezProtectedCommand(uint8_t sequenceNumber, const std::vector<uint8_t>& sealed);
// The DEZ+ reader's display-text command for one line of text shown for `seconds`.
std::string dezDisplayText(const std::string& line, uint8_t seconds);
// A plain EMV message of the audio reader carrying a CID message.
std::string emvCidMessage(uint8_t cid, const std::vector<uint8_t>& data = {});

// The checkout and transaction of the scripted runs.
struct GatewayCheckout {
    std::string app = "till-pos";
    std::string id = "chk-5521";
    std::string txId = "tx-0081";
    std::string transactionCode = "KL7Q2M";
    // The card as the gateway names it on its screens.
    std::string cardScheme = "VISA";
    std::string cardLastFour = "0119";
};

// What the approval screen says under its title, as the gateway words it; the double puts in
// the amount and currency of the run's checkout call, written as the till's own screens write
// money, so that the sale's amount reads alike on every screen.
std::string approvalAmountLine();
std::string approvalDetailsText(const GatewayCheckout& checkout);

// Steps of the scripted runs (see backend_double.py), each a whole run from the checkout call
// on: the till's reader answers are checked step by step, the gateway's decisions are fixed.
// A chip payment on the DEZ+ reader: card detection from the unprotected commands, two
// protected commands, then "stop" with the approval screen, the transaction and a last text.
nlohmann::json dezChipPaymentSteps(const GatewayCheckout& checkout);
// The same card declined: the gateway stops without screens, the till cancels, the gateway
// answers the cancel with an error.
nlohmann::json dezDeclinedSteps(const GatewayCheckout& checkout);
// The connection to the gateway fails once the card was detected.
nlohmann::json dezOfflineSteps(const GatewayCheckout& checkout);
// A chip payment on the audio reader: protected-mode start, two EMV messages, "stop".
nlohmann::json audioChipPaymentSteps(const GatewayCheckout& checkout);

// What the gateway expects to be told by each run, for tests that compare.
inline constexpr const char* kDezEndpointPath = "/api/payment/pinplus/v0";
inline constexpr const char* kAudioEndpointPath = "/api/payment/chipnsign_pos/v0";
inline constexpr const char* kApprovedScreen = "tx_approved";
inline constexpr const char* kClosingText = "DANKE";

} // namespace backenddouble
