/*
 * Wraps the raising port operations in forms that return a plain value and fill an optional error
 * object. Each wrapper hands a lambda to one shared helper, which runs it and turns a
 * PortException into a described error plus the wrapper's failure value. The exception's reason is
 * stored in the error under a fixed key, and the same key is used to read it back.
 */
#include "printer-port/SMPort.h"

namespace printerport {

namespace {

constexpr const char* failureReasonKey = "localizedFailureReason";

// Runs a raising operation; a PortException becomes the error object and `failure`.
template <typename T, typename Op>
T catchingPortException(platform::Error* error, const char* description, T failure, Op op) {
    // Only PortException is turned into an error; another exception type passes through to the
    // caller. On success `error` is left untouched, so a caller that tests it should pass in a
    // fresh one.
    try {
        return op();
    } catch (const PortException& e) {
        // A null `error` drops the details, and the caller sees just the failure value.
        if (error) {
            *error = SMPort::composeErrorWithPortException(e, description, -1);
        }
        return failure;
    }
}

} // namespace

platform::Error SMPort::composeErrorWithPortException(const PortException& exception,
                                                      const std::string& description, long code) {
    platform::Error error(portErrorDomain, code, description);
    error.userInfo["localizedDescription"] = description;
    error.userInfo[failureReasonKey] = exception.reason();
    return error;
}

// Looks the key up with find, so an error that carries no reason gives an empty string.
std::string SMPort::failureReason(const platform::Error& error) {
    auto reason = error.userInfo.find(failureReasonKey);
    return reason == error.userInfo.end() ? std::string() : reason->second;
}

uint32_t SMPort::writePort(const platform::Bytes& buffer, uint32_t offset, uint32_t size,
                           platform::Error* error) {
    // T is deduced from the failure value, so the zero is written as uint32_t; a bare 0 would make
    // it int.
    return catchingPortException(error, "WritePort : PortException", uint32_t(0),
                                 [&] { return writePort(buffer, offset, size); });
}

uint32_t SMPort::readPort(platform::Bytes& buffer, uint32_t offset, uint32_t size,
                          platform::Error* error) {
    return catchingPortException(error, "ReadPort : PortException", uint32_t(0),
                                 [&] { return readPort(buffer, offset, size); });
}

bool SMPort::getParsedStatus(StatusRecord status, platform::Error* error) {
    return catchingPortException(error, "GetParsedStatus : PortException", false, [&] {
        // The one-argument call picks the raising form; reaching the next line means that nothing
        // was thrown.
        getParsedStatus(status);
        return true;
    });
}

std::optional<FirmwareDictionary> SMPort::getFirmwareInformation(platform::Error* error) {
    // An empty dictionary still comes back as a filled optional, so nullopt means that an
    // exception was caught.
    return catchingPortException(error, "GetFirmwareInformation : PortException",
                                 std::optional<FirmwareDictionary>(),
                                 [&] { return std::optional(getFirmwareInformation()); });
}

std::optional<DipSwitchTable> SMPort::getDipSwitchInformation(platform::Error* error) {
    return catchingPortException(error, "GetDipSwitchInformation : PortException",
                                 std::optional<DipSwitchTable>(),
                                 [&] { return std::optional(getDipSwitchInformation()); });
}

bool SMPort::getOnlineStatusWithError(platform::Error* error) {
    // False means either offline or failed; the error object tells the two apart.
    return catchingPortException(error, "GetOnlineStatus : PortException", false,
                                 [&] { return getOnlineStatus(); });
}

bool SMPort::beginCheckedBlock(StatusRecord status, platform::Error* error) {
    return catchingPortException(error, "BeginCheckedBlock : PortException", false, [&] {
        beginCheckedBlock(status);
        return true;
    });
}

bool SMPort::endCheckedBlock(StatusRecord status, platform::Error* error) {
    return catchingPortException(error, "EndCheckedBlock : PortException", false, [&] {
        endCheckedBlock(status);
        return true;
    });
}

} // namespace printerport
