#pragma once

namespace payment {

inline constexpr const char* JSONRPCServerErrorDomain = "JSONRPCServerError";
inline constexpr const char* JSONRPCInternalErrorDomain = "JSONRPCInternalError";
inline constexpr long JSONRPCFormatErrorCode = 8;
inline constexpr long JSONRPCConversionErrorCode = 10;
// Calls that fail before anything is sent: no valid address, or parameters the JSON writer
// cannot write.
inline constexpr long JSONRPCRequestErrorCode = 11;
inline constexpr long JSONRPCSerializationErrorCode = 12;
// Answers that are not the answer to the call: another call's id, or neither a result nor an
// error.
inline constexpr long JSONRPCIdMismatchErrorCode = 13;
inline constexpr long JSONRPCEmptyAnswerErrorCode = 14;
inline constexpr const char* JSONRPCFormatErrorString =
    "Server JSON-RPC response invalid : expected dictionary ({id,result,error})";
inline constexpr const char* JSONRPCConversionErrorString =
    "Error while converting received JSON data to requested resultClass";
inline constexpr const char* JSONRPCNotJsonErrorString =
    "The payment server sent an answer that is not readable: it is not JSON.";
inline constexpr const char* JSONRPCIdMismatchErrorString =
    "The payment server answered another request: the answer's id is not this call's.";
inline constexpr const char* JSONRPCEmptyAnswerErrorString =
    "The payment server's answer holds neither a result nor an error.";
inline constexpr const char* JSONRPCErrorClassNameKey = "className";
inline constexpr const char* JSONRPCServerErrorNotification = "JSONRPCServerErrorNotification";
// The domain of answers that are not JSON text; the code is the reader's own.
inline constexpr const char* JSONReaderErrorDomain = "app.till.json";

} // namespace payment
