// A back-end answer's body as it may arrive: any bytes, read as the client reads every answer,
// and the query of a URL handed back by the merchant app.

#include "fuzz/FuzzInput.h"
#include "payment/webservice/JSONRPCResponseHandler.h"
#include "payment/webservice/URLExtensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    std::string body(fuzz::text(data, size));
    for (auto resultClass : {payment::ResultClass::plain(), payment::ResultClass::string(),
                             payment::ResultClass::number()}) {
        auto answer = payment::JSONRPCResponseHandler::readAnswer(body, resultClass);
        fuzz::require(!(answer.failure && answer.serverError));
        answer.result.toJson();
    }
    payment::KLVDictionaryWithFormEncodedString(body);
    return 0;
}
