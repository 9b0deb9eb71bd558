/*
 * Carries out decoded commands on the simulated printer and builds its answers. respond() offers
 * each command to the receipt first and passes the rest to the portable or the onyx handler, the
 * latter also serving ESC/POS. Answers leave through sendReply(), which may frame and duplicate
 * them, or through sendRaw() as they are. Three ways of checking a block (ETB, job control and the
 * portable exchange) share beginBlock() and endBlock(), which can switch the printer offline in
 * conditions_, where later statuses pick it up. None of these methods locks mutex_ itself.
 */
#include "tools/printer-sim/CommandDecoder.h"
#include "tools/printer-sim/OnyxReplies.h"
#include "tools/printer-sim/PrinterSim.h"

#include <sys/socket.h>

namespace printersim {

// Adds no terminator of its own; callers put it in the tail.
platform::Bytes textReply(const platform::Bytes& head, const std::string& text,
                          const platform::Bytes& tail) {
    platform::Bytes out = head;
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// An open cover or missing paper also sets the offline bit, so an open cover alone gives 28h in
// the third byte. The ETB count is split around bit 4 of the eighth byte: 13 (01101b) becomes 0Ah
// | 20h = 2Ah.
platform::Bytes onyxStatusBytes(const PrinterConditions& c, uint8_t etb, bool extension) {
    bool offline = c.offline || c.coverOpen || c.paperOut;
    return {0x23,
            uint8_t(extension ? 0x86 : 0x06),
            uint8_t((c.coverOpen ? 0x20 : 0) | (offline ? 0x08 : 0) | (c.drawerOpen ? 0x04 : 0)),
            0x00,
            0x00,
            uint8_t(c.paperOut ? 0x08 : 0),
            0x00,
            uint8_t(((etb & 7) << 1) | ((etb & 0x18) << 2)),
            0x00};
}

platform::Bytes PrinterSim::onyxStatus(bool extension) const {
    return onyxStatusBytes(conditions_, counters_.etbCounter, extension);
}

// The drawer bit is set while the drawer is closed, the reverse of the onyx status, so an idle
// printer answers 04 00 00 00.
platform::Bytes PrinterSim::escPosStatus() const {
    const PrinterConditions& c = conditions_;
    bool offline = c.offline || c.coverOpen || c.paperOut;
    return {uint8_t((c.coverOpen ? 0x20 : 0) | (offline ? 0x08 : 0) | (c.drawerOpen ? 0 : 0x04)),
            0x00, uint8_t(c.paperOut ? 0x0C : 0), 0x00};
}

// DLE EOT n: 1 printer (drawer, offline), 2 offline cause (cover), 4 roll paper sensor.
uint8_t PrinterSim::escPosRealTimeStatus(int n) const {
    const PrinterConditions& c = conditions_;
    bool offline = c.offline || c.coverOpen || c.paperOut;
    // 12h is present in every answer: online with the drawer closed gives 16h for n = 1. Any n
    // other than 1 or 2 gets the paper answer.
    switch (n) {
    case 1:
        return uint8_t(0x12 | (c.drawerOpen ? 0 : 0x04) | (offline ? 0x08 : 0));
    case 2:
        return uint8_t(0x12 | (c.coverOpen ? 0x04 : 0));
    default:
        return uint8_t(0x12 | (c.paperOut ? 0x60 : 0));
    }
}

// The offline bit stands only for the offline condition itself; cover and paper have their own
// bits and do not set it.
uint8_t PrinterSim::portableStatus() const {
    const PrinterConditions& c = conditions_;
    return uint8_t((c.paperOut ? 1 : 0) | (c.coverOpen ? 2 : 0) | (c.offline ? 4 : 0));
}

// noReply is tested here, after the callers have updated counters and block state, so a silent
// printer still moves on. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
void PrinterSim::sendRaw(Connection& c, const platform::Bytes& bytes) {
    if (conditions_.noReply) {
        return;
    }
    ::send(c.socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Replies travel in a ":B" data block behind a status on onyx data connections, and as they are
// on ESC/POS and Wi-Fi connections.
void PrinterSim::sendReply(Connection& c, const platform::Bytes& data) {
    platform::Bytes frame = data;
    if (config_.emulation == Emulation::Onyx && !c.wifi && !c.accessory) {
        frame = onyxStatus(true);
        // The length covers two zero bytes, ":B", the two size bytes and the data, but not itself.
        // An 8-byte reply gives 14, sent high byte first as 00 0E.
        size_t extension = 6 + data.size();
        frame.insert(frame.end(), {uint8_t(extension >> 8), uint8_t(extension), 0x00, 0x00, ':',
                                   'B', uint8_t(data.size() >> 8), uint8_t(data.size())});
        frame.insert(frame.end(), data.begin(), data.end());
    }
    // Only answers sent through here are doubled; a bare status goes straight to sendRaw().
    for (int copy = conditions_.duplicateReplies ? 2 : 1; copy > 0; --copy) {
        sendRaw(c, frame);
    }
}

void PrinterSim::beginBlock() {
    inBlock_ = true;
    jobAbandoned_ = false;
    blockEtbs_ = 0;
    ++counters_.checkedBlocks;
}

// A printer that goes offline at the end of a block has not finished the job.
bool PrinterSim::endBlock() {
    // The block is over even when the job fails, so a later ETB cannot end it twice.
    inBlock_ = false;
    if (conditions_.offlineAtEnd) {
        conditions_.offline = true;
        return false;
    }
    return true;
}

void PrinterSim::respond(Connection& c, const Command& command) {
    if (receipt_.draw(command)) {
        return;
    }
    if (config_.emulation == Emulation::Portable) {
        respondPortable(c, command);
    } else {
        respondOnyx(c, command);
    }
}

void PrinterSim::respondOnyx(Connection& c, const Command& command) {
    // True where the printer sends its status unasked after an ETB or a counter clear.
    bool pushesStatus = config_.emulation == Emulation::Onyx && !c.wifi && !c.accessory;
    switch (command.kind) {
    case Command::StatusPrompt:
    case Command::OnyxStatusRequest:
        ++counters_.statusPrompts;
        // An accessory session gets the status only here, because it asked.
        pushesStatus = pushesStatus || (c.accessory && config_.emulation == Emulation::Onyx);
        break;
    case Command::PortableStatus:
        if (c.accessory && config_.emulation == Emulation::EscPos) {
            ++counters_.statusPrompts;
            sendRaw(c, {escPosRealTimeStatus(command.value)});
        }
        return;
    case Command::CheckedBlockMark:
        // A mark does not open a block, ClearEtb does; inside a block the mark must not take the
        // printer offline.
        if (!inBlock_ && conditions_.offlineAtBegin) {
            conditions_.offline = true;
        }
        return;
    case Command::Etb:
        // The first ETB of a block's end decides whether the job is finished; the ETBs of an
        // abandoned job are not counted.
        if (inBlock_ && ++blockEtbs_ == 1) {
            jobAbandoned_ = !endBlock();
        }
        // An abandoned job stays so until the next beginBlock(). The count wraps from 31 to 0, the
        // five bits the status can carry.
        if (!jobAbandoned_) {
            counters_.etbCounter = uint8_t((counters_.etbCounter + 1) & 31);
        }
        break;
    case Command::ClearEtb:
        counters_.etbCounter = 0;
        beginBlock();
        break;
    case Command::JobControl:
        jobControl(c, command.value);
        return;
    case Command::DisplayQuery:
        // Tests whether an answer is configured at all; the value inside then says connected or
        // not.
        if (conditions_.displayConnected) {
            sendReply(c,
                      {0x1B, 0x1E, 0x42, 0x41, uint8_t(*conditions_.displayConnected ? 0x02 : 0)});
        }
        return;
    case Command::BarcodeReader:
        answerBarcodeReader(c, command.value);
        return;
    case Command::FirmwareQuery:
        ++counters_.queries;
        sendReply(c, config_.emulation == Emulation::EscPos
                         ? textReply({'_'}, config_.firmware, {0x00})
                         : textReply({0x1B, 0x23, 0x2A, 0x2C}, config_.firmware, {0x0A, 0x00}));
        return;
    case Command::DipSwitchQuery:
        ++counters_.queries;
        sendReply(c, {0x1B, 0x23, 0x2C, uint8_t('0' + command.value),
                      command.value == 1 ? config_.dipSwitch1 : config_.dipSwitch2, 0x0A, 0x00});
        return;
    default:
        return;
    }
    // Sent last, so the status already shows the new ETB count.
    if (pushesStatus) {
        sendRaw(c, onyxStatus(false));
    }
}

// 2 begins a block, 1 ends it and 0 only asks for the count. A failed end is still answered, but
// with the count unchanged: after a begin the host reads 0 instead of 1.
void PrinterSim::jobControl(Connection& c, int n) {
    if (n == 2) {
        if (conditions_.offlineAtBegin) {
            conditions_.offline = true;
        }
        counters_.printEndCounter = 0;
        beginBlock();
        return;
    }
    if (n == 1 && endBlock()) {
        counters_.printEndCounter = uint8_t(counters_.printEndCounter + 1);
    }
    if (n == 0 || n == 1) {
        sendReply(c, {0x1B, 0x1D, 0x03, 0x00, 0x00, 0x00, counters_.printEndCounter, 0x00});
    }
}

void PrinterSim::answerBarcodeReader(Connection& c, int request) {
    // Request 3 gets no answer and is not counted.
    if (!conditions_.barcodeReaderAttached || request == 3) {
        return;
    }
    ++counters_.readerRequests;
    if (request == 1) {
        uint8_t status = uint8_t((*conditions_.barcodeReaderAttached ? 0x02 : 0) |
                                 (conditions_.barcodeData.empty() ? 0 : 0x01));
        sendReply(c, {0x1B, 0x1D, 0x42, 0x31, status});
        return;
    }
    ++counters_.barcodeDataFetches;
    const platform::Bytes& data = conditions_.barcodeData;
    // The size goes low byte first, unlike the one in the ":B" frame: 300 bytes give 2C 01.
    platform::Bytes reply{0x1B, 0x1D, 0x42, 0x32, uint8_t(data.size()), uint8_t(data.size() >> 8)};
    reply.insert(reply.end(), data.begin(), data.end());
    // data refers to this same buffer, so it is emptied only after the copy into the reply.
    conditions_.barcodeData.clear();
    sendReply(c, reply);
}

// A checked block runs through portablePhase_: 5 moves 0 to 1, 6 moves 1 to 2 and is acknowledged,
// 5 moves 2 to 3, and 6 returns to 0 with a second acknowledgement if the block ended well. A 5 is
// never answered, and one repeated in phase 1 or 3 changes nothing.
void PrinterSim::respondPortable(Connection& c, const Command& command) {
    if (command.kind == Command::PortableStatus && command.value == 0x76) {
        // ESC v over Bluetooth: bits 4 and 5 mark the byte as a status.
        sendRaw(c, {uint8_t(0x30 | (portableStatus() & 0x03))});
    } else if (command.kind == Command::PortableStatus) {
        sendRaw(c, {portableStatus()});
    } else if (command.kind == Command::FirmwareQuery) {
        sendRaw(c, textReply({}, config_.firmware, {0x0D, 0x0A}));
    } else if (command.kind == Command::PortableBlock && command.value == 5) {
        // Begin asks with 5 then 6; the start after the acknowledgement is 5 again.
        if (portablePhase_ == 0) {
            if (conditions_.offlineAtBegin) {
                conditions_.offline = true;
            }
            beginBlock();
            portablePhase_ = 1;
        } else if (portablePhase_ == 2) {
            portablePhase_ = 3;
        }
    } else if (command.kind == Command::PortableBlock && command.value == 6) {
        if (portablePhase_ == 3) {
            // Reset before the outcome is known, so after a failed end, which gets no
            // acknowledgement, the next 5 opens a new block.
            portablePhase_ = 0;
            if (!endBlock()) {
                return;
            }
        } else if (portablePhase_ == 1) {
            portablePhase_ = 2;
        }
        // Also reached in phases 0 and 2, so a repeated 6 is acknowledged again without moving the
        // phase.
        sendRaw(c, {config_.acknowledgement});
    }
}

} // namespace printersim
