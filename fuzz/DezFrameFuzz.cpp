// What a DEZ+ reader sends: any bytes, arriving in pieces of any size, cut into frames; each frame
// is judged, described and its payload read through every reply class; the same bytes are also
// read as a TLV list, a general header and a device-information reply.

#include "fuzz/FuzzInput.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseCardStatus.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVFrameCutter.h"

#include <algorithm>

using namespace payment;
using platform::Bytes;

namespace {

void readDeviceInfo(const KLVCommandPayloadResponseGetDeviceInfo& info) {
    (void)info.svppSw();
    (void)info.svppSwInteger();
    (void)info.baseSw();
    (void)info.baseSwInteger();
    (void)info.emvl1Version();
    (void)info.serialNumber();
    (void)info.emvCfg();
    (void)info.displayText();
    (void)info.terminalSerialNumber();
    (void)info.batteryState();
    (void)info.osVersion();
    if (info.tlvDict()) {
        for (const auto& [tag, value] : *info.tlvDict()) {
            fuzz::require(tag != 0 && !value.empty());
        }
    }
}

void readPayload(const std::shared_ptr<KLVCommandPayload>& payload) {
    if (!payload) {
        return;
    }
    (void)payload->description();
    if (auto info = std::dynamic_pointer_cast<KLVCommandPayloadResponseGetDeviceInfo>(payload)) {
        readDeviceInfo(*info);
    }
    if (auto card = std::dynamic_pointer_cast<KLVCommandPayloadResponseCardWait>(payload)) {
        (void)card->isSuccessful();
    }
    if (auto response = std::dynamic_pointer_cast<KLVCommandPayloadResponse>(payload)) {
        (void)response->unknownErrorOccured();
        (void)response->unsolicitedMessageID();
    }
}

void checkFrame(const KLVFramedCommand& frame) {
    const Bytes& data = *frame.data();
    fuzz::require(!data.empty());
    (void)frame.description();
    if (!frame.isValid()) {
        return;
    }
    fuzz::require(data.front() == KLVFrameSTX && data.back() == KLVFrameETX);
    fuzz::require(KLVFramedCommand::getRequiredTotalCommandLength(data) == data.size());
    // A frame that passed every check is rebuilt byte for byte from its command.
    auto rebuilt = KLVFramedCommand::commandWithDataIncludingHeader(frame.command());
    fuzz::require(rebuilt && rebuilt->framedData() == data);
    readPayload(frame.command()->payloadData());
}

// The bytes in pieces whose sizes come from the bytes themselves.
void cutInPieces(const uint8_t* data, size_t size) {
    KLVFrameCutter cutter;
    size_t appended = 0;
    size_t taken = 0;
    while (appended < size) {
        size_t piece = std::min<size_t>(size - appended, 1 + data[appended] % 23);
        cutter.append(data + appended, piece);
        appended += piece;
        while (auto frame = cutter.takeFrame()) {
            checkFrame(*frame);
            taken += frame->data()->size();
        }
        fuzz::require(taken + cutter.bufferedByteCount() == appended);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    cutInPieces(data, size);
    Bytes bytes(data, data + size);
    (void)KLVTLVParser::dictionaryFromTLVData(bytes);
    for (uint64_t direction : {KLVDirectionRequest, KLVDirectionResponse}) {
        if (auto command = KLVCommand::commandWithData(bytes, direction)) {
            (void)command->isValid();
            (void)command->description();
            readPayload(command->payloadData());
        }
    }
    readDeviceInfo(KLVCommandPayloadResponseGetDeviceInfo(bytes, false));
    return 0;
}
