/*
 * Scripts whole card payments as the transaction gateway would lead them, for a DEZ+ reader and
 * for the audio reader. Each run is an array of steps in playing order; a step names the path,
 * method and fields expected in the request, and the result, error or lost connection that
 * follows. Reader commands are built byte by byte and put into the JSON as base64. Every run opens
 * with the same checkout step, and the DEZ+ runs share their steps up to the card detection and
 * then part.
 */
#include "tools/backend-double/GatewayRuns.h"

#include "platform/foundation/Base64.h"

namespace backenddouble {
namespace {

using Json = nlohmann::json;

constexpr uint8_t kReaderModule = 1;
constexpr uint8_t kCardStatus = 4;
constexpr uint8_t kCardWait = 5;
constexpr uint8_t kDisplayText = 11;
// A command number like the three above it, although it has the same value as the module.
constexpr uint8_t kDeviceInformation = 1;

// The parts of a message, one after the other.
std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
    size_t size = 0;
    for (const auto& part : parts) {
        size += part.size();
    }
    std::vector<uint8_t> message;
    message.reserve(size);
    for (const auto& part : parts) {
        message.insert(message.end(), part.begin(), part.end());
    }
    return message;
}

// Puts three bytes before the rest: the header word, high byte first, and the sequence number.
// What the word means is up to the caller: a plain length, or a length with the top bit set.
std::string withHeader(uint16_t headerWord, uint8_t sequenceNumber,
                       const std::vector<uint8_t>& rest) {
    return platform::base64Encode(joined({{static_cast<uint8_t>(headerWord >> 8),
                                           static_cast<uint8_t>(headerWord & 0xFF), sequenceNumber},
                                          rest}));
}

Json named(const std::string& command, int timeoutMs) {
    return {{"cmd", command}, {"app_timeout", timeoutMs}};
}

Json checkoutStep(const GatewayCheckout& checkout) {
    return {{"path", "/api/checkout/v0"},
            {"rpc", "checkout"},
            {"result", {{"checkout", {{"app", checkout.app}, {"id", checkout.id}}}}}};
}

Json checkoutParameter(const GatewayCheckout& checkout) {
    return {{"app", checkout.app}, {"id", checkout.id}};
}

// What the client should report for a plain command that succeeded, named by its module and
// command number.
Json dezAnswer(uint8_t command) {
    return {{"ok", true}, {"module", kReaderModule}, {"command", command}};
}

// Names no module or command, as a sealed command does not show them.
Json protectedAnswer() {
    return {{"ok", true}, {"protected", true}};
}

// The DEZ+ start: the device information comes back, the gateway hands over the card
// detection commands.
Json dezStartStep(const GatewayCheckout& checkout) {
    // Named commands the client can send by itself, each with its own timeout in milliseconds. The
    // client reports on them in the next step.
    Json commands = {
        {"display_text_please_wait", named(dezDisplayText("BITTE WARTEN", 0), 2000)},
        {"display_text_insert_card", named(dezDisplayText("KARTE EINSTECKEN", 0), 2000)},
        {"display_text_tx_aborted", named(dezDisplayText("ABGEBROCHEN", 3), 2000)},
        {"card_status", named(dezCommand(kReaderModule, kCardStatus), 3000)},
        {"card_wait", named(dezCommand(kReaderModule, kCardWait, {0x00, 0x1E}), 30000)},
        {"enter_protected_session",
         named(dezProtectedCommand(0x31, {0xA1, 0x07, 0x5E, 0x22, 0x90}), 5000)}};
    // The request must not hold a tx_id yet, since this answer hands it out; the later DEZ+ steps
    // expect it in their parameters.
    return {{"path", kDezEndpointPath},
            {"rpc", "start"},
            {"params", {{"checkout", checkoutParameter(checkout)}}},
            {"absent", {"tx_id"}},
            {"reader_keys", {"responses"}},
            {"responses", {dezAnswer(kDeviceInformation)}},
            {"result", {{"tx_id", checkout.txId}, {"reader", {{"unprotected_cmds", commands}}}}}};
}

// A chip card is in the slot: please-wait, status, wait, please-wait, protected session.
Json dezCardDetectedStep(const GatewayCheckout& checkout) {
    // Sequence numbers 0x32 and 0x33 carry on from the 0x31 that entered the protected session.
    Json requests = {dezProtectedCommand(0x32, {0x4C, 0x19, 0x8B}),
                     dezProtectedCommand(0x33, {0x0E, 0xD4})};
    return {{"path", kDezEndpointPath},
            {"rpc", "send_responses"},
            {"params", {{"tx_id", checkout.txId}}},
            {"reader_keys", {"responses"}},
            {"responses",
             {dezAnswer(kDisplayText), dezAnswer(kCardStatus), dezAnswer(kCardWait),
              dezAnswer(kDisplayText), protectedAnswer()}},
            {"result",
             {{"tx_id", checkout.txId},
              {"reader", {{"requests", requests}, {"sdk_timeouts", {20000}}}}}}};
}

// Expects two protected answers, one for each request the card detection step sent. The caller's
// result decides how the payment ends.
Json dezProtectedAnswersStep(const GatewayCheckout& checkout, Json result) {
    return {{"path", kDezEndpointPath},
            {"rpc", "send_responses"},
            {"params", {{"tx_id", checkout.txId}}},
            {"reader_keys", {"responses"}},
            {"responses", {protectedAnswer(), protectedAnswer()}},
            {"result", std::move(result)}};
}

// The closing screen: the approval with the sale and the card, and one button that ends the
// checkout.
Json approvedScreen(const GatewayCheckout& checkout) {
    // The ref has to equal the show_screen of approval, which picks the screen by it.
    return {{"ref", kApprovedScreen},
            {"type", "information"},
            {"title", "Approved"},
            {"subtitle", approvalAmountLine()},
            {"text", approvalDetailsText(checkout)},
            {"sections", Json::array()},
            {"buttons", Json::array({{{"ref", "done"},
                                      {"name", "Done"},
                                      {"prominent", true},
                                      {"directive", {{"action", "dismiss"}}}}})}};
}

Json approval(const GatewayCheckout& checkout) {
    return {{"tx_id", checkout.txId},
            {"action", "stop"},
            {"screens", Json::array({approvedScreen(checkout)})},
            {"show_screen", kApprovedScreen},
            {"transaction", {{"tx_code", checkout.transactionCode}, {"tx_result", 1}}}};
}

} // namespace

// The placeholder is returned as it stands; no amount is filled in here.
std::string approvalAmountLine() {
    return "{price}";
}

// Scheme "Card", last four "1234" and code "T1" give "Card", four bullets and "1234", then
// "Transaction code T1" on a second line.
std::string approvalDetailsText(const GatewayCheckout& checkout) {
    return checkout.cardScheme + " \u2022\u2022\u2022\u2022 " + checkout.cardLastFour +
           "\nTransaction code " + checkout.transactionCode;
}

// The length counts module, command and data but not the three header bytes: module 1, command 5
// and data 00 1E become 00 04 00 01 05 00 1E. It has to stay below 0x8000, the bit that marks a
// protected command.
std::string dezCommand(uint8_t module, uint8_t command, const std::vector<uint8_t>& data) {
    const auto payload = joined({{module, command}, data});
    return withHeader(static_cast<uint16_t>(payload.size()), 0, payload);
}

// The length under the top bit counts the sealed bytes alone, without the random byte and the
// trailing four. Sequence number 0x33 with 0E D4 gives 80 02 33 5A 0E D4 C0 FF EE 01.
std::string dezProtectedCommand(uint8_t sequenceNumber, const std::vector<uint8_t>& sealed) {
    // Random value first, four trailing bytes after the sealed payload.
    return withHeader(static_cast<uint16_t>(0x8000 | sealed.size()), sequenceNumber,
                      joined({{0x5A}, sealed, {0xC0, 0xFF, 0xEE, 0x01}}));
}

std::string dezDisplayText(const std::string& line, uint8_t seconds) {
    // The text length includes the closing zero, so a line may have at most 254 bytes.
    // "ABGEBROCHEN" for 3 seconds has 11 letters and gives 03 01 01 01 00 0C, the text, then 00 FF
    // 00; with 0 seconds the first three bytes are zero.
    std::vector<uint8_t> data{seconds, seconds > 0, seconds > 0,
                              1,       0x00,        static_cast<uint8_t>(line.size() + 1)};
    data.insert(data.end(), line.begin(), line.end());
    data.insert(data.end(), {0x00, 0xFF, 0x00});
    return dezCommand(kReaderModule, kDisplayText, data);
}

std::string emvCidMessage(uint8_t cid, const std::vector<uint8_t>& data) {
    // Counts everything after the length field itself: cid, zero byte, the two bytes of data
    // length and the data. Cid 5 without data becomes 00 04 05 00 00 00, and three data bytes make
    // the length 7.
    const size_t length = 4 + data.size();
    return platform::base64Encode(
        joined({{static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF), cid, 0x00,
                 static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size() & 0xFF)},
                data}));
}

nlohmann::json dezChipPaymentSteps(const GatewayCheckout& checkout) {
    Json result = approval(checkout);
    // The approval still carries one command for the reader, the closing text shown for 2 seconds.
    result["reader"] = {{"requests", {dezDisplayText(kClosingText, 2)}}};
    return {checkoutStep(checkout), dezStartStep(checkout), dezCardDetectedStep(checkout),
            dezProtectedAnswersStep(checkout, result)};
}

nlohmann::json dezDeclinedSteps(const GatewayCheckout& checkout) {
    // After a stop that brings no transaction and no screen, the client is expected to cancel, and
    // the answer to that cancel carries the decline.
    Json cancel = {{"path", kDezEndpointPath},
                   {"rpc", "cancel"},
                   {"params", {{"tx_id", checkout.txId}, {"reason", "unknown"}}},
                   // A cancel carries the reason, never the failed call's parameters again.
                   {"absent", {"reader", "params", "payload", "methodName"}},
                   {"error", {{"code", 4051}, {"message", "Transaction declined"}}}};
    return {checkoutStep(checkout), dezStartStep(checkout), dezCardDetectedStep(checkout),
            dezProtectedAnswersStep(checkout, {{"tx_id", checkout.txId}, {"action", "stop"}}),
            cancel};
}

nlohmann::json dezOfflineSteps(const GatewayCheckout& checkout) {
    Json lost = dezCardDetectedStep(checkout);
    // The step still checks the card detection answers, but its result is taken out and the
    // connection dropped, so the client gets no reply. No step follows it.
    lost.erase("result");
    lost["drop"] = true;
    return {checkoutStep(checkout), dezStartStep(checkout), lost};
}

nlohmann::json audioChipPaymentSteps(const GatewayCheckout& checkout) {
    // Here the start already brings the reader's own data, where the DEZ+ start brings the answer
    // to a device information command.
    Json start = {{"path", kAudioEndpointPath},
                  {"rpc", "start"},
                  {"params", {{"checkout", checkoutParameter(checkout)}}},
                  {"absent", {"tx_id"}},
                  {"reader_keys", {"enter_protected_mode", "firmware_vsn", "serial_number"}},
                  {"result",
                   {{"tx_id", checkout.txId},
                    {"reader", {{"requests", {emvCidMessage(5), emvCidMessage(3)}}}}}}};
    // The answers have to come in the order of the requests, cid 5 before cid 3. The approval goes
    // out as it is, without a closing text for the reader.
    Json answers = {{"path", kAudioEndpointPath},
                    {"rpc", "send_responses"},
                    {"params", {{"tx_id", checkout.txId}}},
                    {"reader_keys", {"responses"}},
                    {"responses", {{{"ok", true}, {"emv_cid", 5}}, {{"ok", true}, {"emv_cid", 3}}}},
                    {"result", approval(checkout)}};
    return {checkoutStep(checkout), start, answers};
}

} // namespace backenddouble
