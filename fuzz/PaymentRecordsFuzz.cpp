// Back-end answers as they may arrive: any bytes, read as JSON and then as each record family
// the payment package receives (every record class, field validation errors, proposals and
// the service errors' data among them), written back and described as the client and its logs do.
// The first byte picks the family; the rest is the answer's text. Dates and track data come from
// the same bytes.

#include "fuzz/FuzzInput.h"
#include "fuzz/RecordClasses.h"
#include "payment/model/KLVJSCheckoutTXGWResponse.h"
#include "payment/model/NRVCashierDateFormatter.h"
#include "payment/model/NRVJSCard.h"
#include "payment/model/RecordArray.h"

using namespace payment;

namespace {

void exercise(const RecordPtr& record) {
    if (!record) {
        return;
    }
    // Track data from a reader need not be UTF-8; the client's writer replaces what is not.
    record->proxyForJson().dump(-1, ' ', false, Json::error_handler_t::replace);
    record->description();
}

void readAnswer(uint8_t family, const Json& json) {
    const auto& classes = fuzz::recordClasses();
    const RecordClass* klass = classes[family % classes.size()];
    exercise(klass->read(&json));
    for (const RecordPtr& member : arrayWithJson(&json, klass)) {
        exercise(member);
    }
    if (json.is_object()) {
        auto response = KLVJSCheckoutTXGWResponse::responseWithDictionary(json);
        response->notificationScreens();
        response->progressScreen();
        response->leaveProtectedSessionCommandData();
        exercise(response->checkoutTransaction());
    }
}

void readTexts(std::string_view text) {
    const auto& formatter = NRVCashierDateFormatter::sharedInstance();
    for (long type = 1; type <= 3; ++type) {
        auto date = formatter.dateForString(std::string(text), type);
        formatter.stringForDate(date, type);
    }
    auto [track1, track2] =
        fuzz::twoTexts(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    exercise(NRVJSCard::cardWithTrack1(track1, track2, "", ""));
    exercise(NRVJSCard::cardWithCardNumber(track1, track2.substr(0, 2), "30", std::nullopt));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size == 0) {
        return 0;
    }
    std::string_view text = fuzz::text(data + 1, size - 1);
    Json json = Json::parse(text, nullptr, false);
    if (!json.is_discarded()) {
        readAnswer(data[0], json);
    }
    readTexts(text);
    return 0;
}
