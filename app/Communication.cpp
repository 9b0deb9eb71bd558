/*
 * Carries command bytes to a printer port and reduces each job to one SendOutcome, which finish
 * hands to the completion and turns into the returned flag. The checked operation opens and
 * releases its own port; the other two use a port the caller owns. Inside, writeAll returns an
 * outcome only to stop the job, so an empty optional means carry on. Limits are copied out under a
 * mutex, and no lock is held while a job waits.
 */
#include "app/Communication.h"

#include "app/AppDelegate.h"

#include <algorithm>
#include <cctype>
#include <mutex>

using printerport::OnyxPrinterStatus_2;
using printerport::SMPort;

namespace {

constexpr size_t kReplyCapacity = 1024;
// Reads are capped at kReplyCapacity, so none is asked to fill the last 8 bytes.
constexpr size_t kReplyBufferSize = 1032;

std::mutex limitsMutex;
Communication::Limits currentLimits;

using Stopwatch = std::chrono::steady_clock;

// A default error stands for "none"; a domain or description marks a failure, while a code alone
// does not.
bool failed(const platform::Error& error) {
    return !error.domain.empty() || !error.description.empty();
}

bool finish(const SendOutcome& outcome, const SendCompletion& completion) {
    if (completion) {
        completion(outcome.success, outcome.title, outcome.message);
    }
    return outcome.success;
}

SendOutcome success() {
    return {true, "Send Commands", "Success"};
}

SendOutcome failedToOpen() {
    return SendOutcome::failure("Fail to Open Port");
}

// The merchant reads why the port layer failed ("Printer is offline in beginCheckedBlock."),
// not only which operation failed; an error without a reason keeps its description.
SendOutcome printerError(const platform::Error& error) {
    std::string reason = SMPort::failureReason(error);
    return SendOutcome::printerError(reason.empty() ? error.description : reason);
}

// Writes every byte; an outcome only when it stops early.
std::optional<SendOutcome> writeAll(SMPort& port, const platform::Bytes& commands,
                                    const Communication::Limits& limits) {
    auto start = Stopwatch::now();
    uint32_t total = uint32_t(commands.size());
    uint32_t written = 0;
    while (written < total) {
        platform::Error error;
        // A port may take part of the data: if 2000 of 5000 bytes went, the next call starts at
        // offset 2000 with 3000 left.
        uint32_t count = port.writePort(commands, written, total - written, &error);
        if (failed(error)) {
            return printerError(error);
        }
        written += count;
        // Checked only while bytes remain, so a last write that ends late still succeeds. The
        // limit cannot interrupt a writePort call already running.
        if (written < total && Stopwatch::now() - start >= limits.writeTimeLimit) {
            return SendOutcome::printerError("Write port timed out");
        }
        // Zero bytes without an error is retried until the time limit; the pause keeps the loop
        // from spinning.
        if (count == 0) {
            limits.pause(limits.writeRetryPause);
        }
    }
    return std::nullopt;
}

// Only whether the query succeeds is reported; the parsed status itself is dropped.
bool queryStatus(SMPort& port, platform::Error& error) {
    OnyxPrinterStatus_2 status;
    return port.getParsedStatus(&status, &error);
}

SendOutcome sendChecked(SMPort& port, const platform::Bytes& commands,
                        const Communication::Limits& limits) {
    OnyxPrinterStatus_2 status;
    platform::Error error;
    if (!port.beginCheckedBlock(&status, &error)) {
        return printerError(error);
    }
    if (status.offline == 1) {
        return SendOutcome::printerError("Printer is offline (BeginCheckedBlock)");
    }
    // Stopping early skips endCheckedBlock; the caller still releases the port.
    if (auto stopped = writeAll(port, commands, limits)) {
        return *stopped;
    }
    // Must precede endCheckedBlock, the call this timeout is for.
    port.setEndCheckedBlockTimeoutMillis(limits.endCheckedBlockTimeoutMillis);
    if (!port.endCheckedBlock(&status, &error)) {
        return printerError(error);
    }
    // Asked again because the printer can go offline after the first check, while the data is
    // being written or printed.
    if (status.offline == 1) {
        return SendOutcome::printerError("Printer is offline (EndCheckedBlock)");
    }
    return success();
}

SendOutcome pollReply(SMPort& port, const ISCPParser& parser, const Communication::Limits& limits) {
    auto start = Stopwatch::now();
    platform::Bytes buffer(kReplyBufferSize, 0);
    int32_t received = 0;
    std::optional<platform::Error> lastReadError;
    SendOutcome outcome = success();
    for (;;) {
        // With the default 1 s limit and 10 ms interval, this allows at most about 100 rounds.
        if (Stopwatch::now() - start >= limits.replyTimeLimit) {
            outcome = SendOutcome::printerError("Read port timed out");
            break;
        }
        limits.pause(limits.replyPollInterval);
        // Once 1024 bytes are held, reading stops but the handler is still asked until it accepts
        // or time runs out.
        if (received < int32_t(kReplyCapacity)) {
            platform::Error error;
            received += int32_t(port.readPort(
                buffer, uint32_t(received), uint32_t(kReplyCapacity) - uint32_t(received), &error));
            // A read error does not end the loop, since a later round may still complete the
            // reply; the latest one is remembered.
            if (failed(error)) {
                lastReadError = error;
            }
        }
        const auto& handler = parser.completionHandler();
        // The handler sees everything gathered so far, not just the newest bytes. It gets the
        // count's address, so the next read appends at whatever count it leaves.
        if (handler && handler(buffer.data(), &received) == 1) {
            break;
        }
    }
    if (lastReadError) {
        SendOutcome failed = printerError(*lastReadError);
        outcome.title = failed.title;
        outcome.message = failed.message;
    }
    return outcome;
}

} // namespace

Communication::Limits Communication::limits() {
    std::lock_guard lock(limitsMutex);
    return currentLimits;
}

void Communication::setLimits(const Limits& limits) {
    std::lock_guard lock(limitsMutex);
    currentLimits = limits;
}

void Communication::settleBluetoothPort(const std::string& portName) {
    // Names shorter than three characters are taken whole and cannot match. Case is ignored, so
    // "bt:Printer" qualifies.
    std::string upper = portName.substr(0, 3);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    if (upper == "BT:" && AppDelegate::isSystemVersionGreaterThanOrEqualTo("11.0")) {
        Limits current = limits();
        current.pause(current.bluetoothSettle);
    }
}

bool Communication::sendCommandsChecked(const platform::Bytes& commands,
                                        const std::optional<std::string>& portName,
                                        const std::optional<std::string>& portSettings,
                                        uint32_t timeoutMillis, const SendCompletion& completion) {
    auto port = SMPort::getPort(portName, portSettings.value_or(""), timeoutMillis);
    if (!port) {
        return finish(failedToOpen(), completion);
    }
    settleBluetoothPort(portName.value_or(""));
    SendOutcome outcome = sendChecked(*port, commands, limits());
    // Released before the completion runs, so the completion may open the same port again.
    SMPort::releasePort(port);
    return finish(outcome, completion);
}

bool Communication::sendCommandsUnchecked(const platform::Bytes& commands,
                                          const std::shared_ptr<SMPort>& port,
                                          const SendCompletion& completion) {
    if (!port) {
        return finish(failedToOpen(), completion);
    }
    platform::Error error;
    if (!queryStatus(*port, error)) {
        return finish(printerError(error), completion);
    }
    if (auto stopped = writeAll(*port, commands, limits())) {
        return finish(*stopped, completion);
    }
    // The second query shows that the printer still answers after the data; a failure here fails
    // the job although every byte was written.
    if (!queryStatus(*port, error)) {
        return finish(printerError(error), completion);
    }
    return finish(success(), completion);
}

bool Communication::runConnectParser(const ISCPParser& parser, const std::shared_ptr<SMPort>& port,
                                     const SendCompletion& completion) {
    platform::Bytes query = parser.createSendCommands();
    if (!port) {
        return finish(failedToOpen(), completion);
    }
    platform::Error error;
    if (!queryStatus(*port, error)) {
        return finish(printerError(error), completion);
    }
    // One copy serves both the write and the poll, so a setLimits call in between does not affect
    // this job.
    Limits current = limits();
    if (auto stopped = writeAll(*port, query, current)) {
        return finish(*stopped, completion);
    }
    return finish(pollReply(*port, parser, current), completion);
}
