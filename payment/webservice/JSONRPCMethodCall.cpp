/*
 * Holds what a call asks for and writes it in two forms: the request body for the server and a
 * masked line for people to read. For the body, bodyText has proxyForJson build the envelope,
 * checks its numbers and only then turns it into text. The id is drawn once in the constructor, so
 * writing the same object again for a retry repeats the id.
 */
#include "payment/webservice/JSONRPCMethodCall.h"

#include "payment/webservice/JSONRPCConstants.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "payment/webservice/SecretMask.h"

#include <cmath>

namespace payment {

JSONRPCMethodCall::JSONRPCMethodCall(std::string methodName, std::optional<ValueArray> parameters)
    : methodName_(std::move(methodName)),
      uuid_(PersistentIdentifier::callIdPrefix() + PersistentIdentifier::newUUID()) {
    // Absent parameters leave the variant in its empty state, which is written as null; a list
    // that is present but empty is written as [].
    if (parameters) {
        parameters_ = std::move(*parameters);
    }
}

JSONRPCMethodCall::JSONRPCMethodCall(std::string methodName, NamedParameters namedParameters)
    : methodName_(std::move(methodName)), parameters_(std::move(namedParameters)),
      uuid_(PersistentIdentifier::callIdPrefix() + PersistentIdentifier::newUUID()) {}

std::shared_ptr<JSONRPCMethodCall>
JSONRPCMethodCall::methodCallWithMethodName(std::string methodName,
                                            std::optional<ValueArray> parameters) {
    return std::make_shared<JSONRPCMethodCall>(std::move(methodName), std::move(parameters));
}

std::shared_ptr<JSONRPCMethodCall>
JSONRPCMethodCall::methodCallWithMethodName(std::string methodName,
                                            NamedParameters namedParameters) {
    return std::make_shared<JSONRPCMethodCall>(std::move(methodName), std::move(namedParameters));
}

namespace {

Json parametersJson(const JSONRPCParameters& parameters) {
    if (const auto* list = std::get_if<ValueArray>(&parameters)) {
        Json array = Json::array();
        for (const Value& value : *list) {
            array.push_back(value.toJson());
        }
        return array;
    }
    if (const auto* named = std::get_if<NamedParameters>(&parameters)) {
        Json object = Json::object();
        for (const auto& [name, value] : *named) {
            object[name] = value.toJson();
        }
        return object;
    }
    // A call without parameters still has a "params" member in its envelope, with the value null.
    return nullptr;
}

// Walks arrays and objects to any depth. The check is needed because the JSON library writes NaN
// and infinity as null without an error, and the server would then get a changed value.
bool allNumbersFinite(const Json& json) {
    if (json.is_number_float()) {
        return std::isfinite(json.get_ref<const Json::number_float_t&>());
    }
    if (json.is_structured()) {
        for (const auto& member : json) {
            if (!allNumbersFinite(member)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

Json JSONRPCMethodCall::proxyForJson(int version) const {
    Json envelope{{"method", methodName_}, {"params", parametersJson(parameters_)}, {"id", uuid_}};
    // Each version marks itself differently: 2 adds "jsonrpc", 1 adds "version", and any other
    // number, 0 included, adds nothing.
    if (version == 2) {
        envelope["jsonrpc"] = "2.0";
    } else if (version == 1) {
        envelope["version"] = "1.1";
    }
    return envelope;
}

platform::Result<std::string> JSONRPCMethodCall::bodyText(int version) const {
    Json envelope = proxyForJson(version);
    platform::Error unwritable(JSONRPCInternalErrorDomain, JSONRPCSerializationErrorCode,
                               "The parameters of " + methodName_ + " cannot be written as JSON.");
    if (!allNumbersFinite(envelope)) {
        return unwritable;
    }
    // The library throws on text that is not valid UTF-8; that exception becomes the same error as
    // a number that is not finite.
    try {
        return envelope.dump();
    } catch (const Json::exception&) {
        return unwritable;
    }
}

// Masking differs by kind of parameter: the positional values 5 and {"a":1} show as the mask and
// then the object's masked text, while a named value is judged first by its own name and, if that
// is not secret, by the keys inside it.
std::string JSONRPCMethodCall::description() const {
    std::string text;
    if (const auto* list = std::get_if<ValueArray>(&parameters_)) {
        // A positional value has no name that tells whether it is secret: only structured
        // values, masked by their keys, are shown.
        for (const Value& value : *list) {
            Json json = value.toJson();
            text += (text.empty() ? "" : ",") +
                    (json.is_structured() ? maskedText(json) : std::string(secretMask));
        }
    } else if (const auto* named = std::get_if<NamedParameters>(&parameters_)) {
        for (const auto& [name, value] : *named) {
            text += (text.empty() ? "" : ",") + name + ":" +
                    (isSecretKey(name) ? std::string(secretMask) : maskedText(value.toJson()));
        }
    }
    return "<JSONRPCMethodCall " + uuid_ + " [" + methodName_ + "] (" + text + ")>";
}

// An empty result can mean an empty object or a value that was no object at all; the caller cannot
// tell them apart here.
NamedParameters namedParametersFromJson(const Json& params) {
    NamedParameters named;
    if (params.is_object()) {
        for (const auto& [key, value] : params.items()) {
            named[key] = Value(value);
        }
    }
    return named;
}

} // namespace payment
