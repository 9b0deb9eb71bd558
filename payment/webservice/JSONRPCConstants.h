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
inline constexpr const char* JSONRPCFormatErrorString =
    "Server JSON-RPC response invalid : expected dictionary ({id,result,error})";
inline constexpr const char* JSONRPCConversionErrorString =
    "Error while converting received JSON data to requested resultClass";
inline constexpr const char* JSONRPCErrorClassNameKey = "className";
inline constexpr const char* JSONRPCServerErrorNotification = "JSONRPCServerErrorNotification";
// The domain of answers that are not JSON text; the code is the reader's own.
inline constexpr const char* JSONReaderErrorDomain = "app.till.json";

} // namespace payment
