/*
 * Turns received status bytes into condition fields and hands the result out in the record type
 * the caller asked for. setRawStatus has to come first, because both decoders take their input
 * from raw and rawLength of the record they fill. ConvertPrinterStatus then copies a decoded
 * record to the caller's level.
 */
#include "printer-port/StatusDecoding.h"

#include <algorithm>
#include <cstring>

namespace printerport {

namespace {

uint32_t bit(uint8_t byte, int n) {
    return (byte >> n) & 1u;
}

// Bytes of out.raw beyond rawLength keep what they held before.
template <typename Out> void copyCommon(const OnyxPrinterStatus_2& in, Out& out) {
    out.coverOpen = in.coverOpen;
    out.offline = in.offline;
    out.compulsionSwitch = in.compulsionSwitch;
    out.overTemp = in.overTemp;
    out.unrecoverableError = in.unrecoverableError;
    out.cutterError = in.cutterError;
    out.mechError = in.mechError;
    out.pageModeCmdError = in.pageModeCmdError;
    out.blackMarkError = in.blackMarkError;
    out.presenterPaperJamError = in.presenterPaperJamError;
    out.headUpError = in.headUpError;
    out.receiptBlackMarkDetection = in.receiptBlackMarkDetection;
    out.receiptPaperEmpty = in.receiptPaperEmpty;
    out.receiptPaperNearEmptyInner = in.receiptPaperNearEmptyInner;
    out.receiptPaperNearEmptyOuter = in.receiptPaperNearEmptyOuter;
    out.stackerFull = in.stackerFull;
    out.etbAvailable = in.etbAvailable;
    out.etbCounter = in.etbCounter;
    out.presenterState = in.presenterState;
    out.rawLength = in.rawLength;
    std::copy_n(in.raw.begin(), std::min<size_t>(in.rawLength, in.raw.size()), out.raw.begin());
}

// Starts from a default record and carries over the four conditions and the raw bytes, so replies
// of different kinds decoded one after another into the same record add up.
void clearAllButConditions(OnyxPrinterStatus_2& s) {
    OnyxPrinterStatus_2 cleared;
    cleared.coverOpen = s.coverOpen;
    cleared.offline = s.offline;
    cleared.compulsionSwitch = s.compulsionSwitch;
    cleared.receiptPaperEmpty = s.receiptPaperEmpty;
    cleared.rawLength = s.rawLength;
    cleared.raw = s.raw;
    s = cleared;
}

} // namespace

uint32_t CalculateStatusLength(uint8_t first) {
    static constexpr uint32_t lengths[17] = {7, 0, 0,  0,  0,  0,  0,  0, 0,
                                             8, 9, 10, 11, 12, 13, 14, 15};
    // Valid first bytes are odd: 15 gives index 0 and length 7, 33 gives index 9 and length 8, 47
    // gives index 16 and length 15. Odd values from 17 to 31 meet a zero in the table.
    int delta = int(first) - 15;
    if (delta < 0 || delta > 32 || delta % 2 != 0) {
        return 0;
    }
    return lengths[delta / 2];
}

bool BuildParsedStatus(OnyxPrinterStatus_2& s) {
    // A status shorter than its first byte announces still decodes: the status port answers
    // with the 7 bytes that carry the conditions. What did not arrive reads as zero below.
    if (s.rawLength < 7 || s.rawLength > s.raw.size()) {
        return false;
    }
    const auto& r = s.raw;
    s.coverOpen = bit(r[2], 5);
    s.offline = bit(r[2], 3);
    s.compulsionSwitch = bit(r[2], 2);
    s.overTemp = bit(r[3], 6);
    s.unrecoverableError = bit(r[3], 5);
    s.cutterError = bit(r[3], 3);
    s.mechError = s.headThermistorError = bit(r[3], 2);
    s.receiveBufferOverflow = bit(r[4], 6);
    s.pageModeCmdError = bit(r[4], 5);
    s.blackMarkError = bit(r[4], 3);
    s.presenterPaperJamError = bit(r[4], 2);
    s.headUpError = s.voltageError = bit(r[4], 1);
    s.receiptBlackMarkDetection = bit(r[5], 5);
    s.receiptPaperEmpty = bit(r[5], 3);
    s.receiptPaperNearEmptyInner = bit(r[5], 2);
    s.receiptPaperNearEmptyOuter = bit(r[5], 1);
    s.presenterPaperPresent = s.peelerPaperPresent = s.stackerFull = bit(r[6], 1);
    // These three are inverted: a clear bit reads as 1.
    s.slipTOF = 1 - bit(r[6], 1);
    s.slipCOF = 1 - bit(r[6], 2);
    s.slipBOF = 1 - bit(r[6], 3);
    // Bits 5 and 6 form one number: 0x40 gives 2 and sets validationPaperPresent, 0 and 1 set
    // slipPaperPresent, and 3 sets neither.
    uint32_t slip = (r[6] >> 5) & 3;
    s.validationPaperPresent = slip == 2;
    s.slipPaperPresent = slip <= 1;
    s.etbAvailable = s.rawLength >= 9;
    // Bytes beyond what was received carry no counter or presenter state.
    uint8_t b7 = s.rawLength > 7 ? r[7] : 0;
    uint8_t b8 = s.rawLength > 8 ? r[8] : 0;
    // The counter is split around bit 4: bits 1 to 3 are its low part, bits 5 and 6 its high part.
    // For 0x2A that is 5 + 8 = 13; the range is 0 to 31.
    s.etbCounter = uint8_t(((b7 >> 1) & 7) | ((b7 >> 2) & 0x18));
    s.presenterState = uint8_t((b8 >> 1) & 7);
    return true;
}

bool BuildParsedStatusESCPOS(OnyxPrinterStatus_2& s, int kind) {
    if (s.rawLength == 0) {
        return false;
    }
    clearAllButConditions(s);
    uint8_t r0 = s.raw[0];
    uint8_t r2 = s.raw[2];
    switch (kind) {
    case 0:
        s.compulsionSwitch = bit(r0, 2) ? 0 : 1;
        break;
    case 1:
        // This kind only sets conditions; with the bit clear, coverOpen and offline keep their
        // values from earlier replies.
        if (bit(r0, 2)) {
            s.coverOpen = 1;
            s.offline = 1;
        }
        break;
    case 2:
        if (bit(r0, 5) && bit(r0, 6)) {
            s.offline = 1;
            s.receiptPaperEmpty = 1;
        }
        break;
    case 3:
        s.coverOpen = bit(r0, 5);
        s.offline = bit(r0, 3);
        s.compulsionSwitch = bit(r0, 2) ? 0 : 1;
        // Both bits are needed: a third byte of 0x0C reads as empty, 0x04 does not.
        s.receiptPaperEmpty = (bit(r2, 2) && bit(r2, 3)) ? 1 : 0;
        break;
    default:
        break;
    }
    return true;
}

// The pointer type held in the variant selects the level, and the pointer must refer to a live
// record.
void ConvertPrinterStatus(const OnyxPrinterStatus_2& in, StatusRecord out) {
    if (auto* full = std::get_if<OnyxPrinterStatus_2*>(&out)) {
        **full = in;
    } else if (auto* one = std::get_if<OnyxPrinterStatus_1*>(&out)) {
        OnyxPrinterStatus_1& o = **one;
        copyCommon(in, o);
        o.receiveBufferOverflow = in.receiveBufferOverflow;
        o.presenterPaperPresent = in.presenterPaperPresent;
        o.peelerPaperPresent = in.peelerPaperPresent;
        o.slipTOF = in.slipTOF;
        o.slipCOF = in.slipCOF;
        o.slipBOF = in.slipBOF;
        o.validationPaperPresent = in.validationPaperPresent;
        o.slipPaperPresent = in.slipPaperPresent;
    } else {
        copyCommon(in, *std::get<OnyxPrinterStatus_0*>(out));
    }
}

bool isStatusBlockHeader(const uint8_t* b, size_t length) {
    // The mask 0x91 looks at bits 7, 4 and 0 alone. A block may start 0x23 0x86, which mask to
    // 0x01 and 0x80; the five bytes after them must mask to zero.
    if (length < 7 || (b[0] & 0x91) != 0x01 || (b[1] & 0x91) != 0x80) {
        return false;
    }
    for (size_t i = 2; i < 7; ++i) {
        if ((b[i] & 0x91) != 0) {
            return false;
        }
    }
    return true;
}

void setRawStatus(OnyxPrinterStatus_2& status, const uint8_t* bytes, size_t length) {
    size_t n = std::min(length, status.raw.size());
    // Zeroing first keeps bytes of an earlier, longer status out of a shorter one, and lets the
    // ESC/POS decoder read raw[2] after a one-byte reply.
    status.raw.fill(0);
    std::memcpy(status.raw.data(), bytes, n);
    status.rawLength = uint32_t(n);
}

} // namespace printerport
