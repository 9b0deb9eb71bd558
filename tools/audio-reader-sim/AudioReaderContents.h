#pragma once

#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/AudioReaderBarcode.h"
#include "tools/audio-reader-sim/AudioReaderCardWait.h"
#include "tools/audio-reader-sim/AudioReaderCards.h"
#include "tools/audio-reader-sim/AudioReaderContactless.h"
#include "tools/audio-reader-sim/AudioReaderEmv.h"
#include "tools/audio-reader-sim/AudioReaderFirmware.h"
#include "tools/audio-reader-sim/AudioReaderKernel.h"
#include "tools/audio-reader-sim/AudioReaderKeyManagement.h"
#include "tools/audio-reader-sim/AudioReaderMagneticHead.h"
#include "tools/audio-reader-sim/AudioReaderSessionCrypto.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace ascsim {

// What the reader holds and reports: identity, versions, battery and its small stores. The
// defaults are the values the driver's decoding is checked against.
struct AudioReaderContents {
    std::string ident = "SCR-A audio reader";
    // Least significant digit first: 1, 3, 9, 1 is firmware 1931.
    std::array<uint8_t, 4> versionDigits{1, 3, 9, 1};
    // As the reader sends it; a first byte of 0xFF means no serial number.
    platform::Bytes serialNumber = platform::bytesOf(" 12345 ");
    // Whole volts, tenths, capacity in percent, charging state, one spare byte.
    platform::Bytes battery{0x03, 0x07, 0x55, 0x01, 0x00};
    platform::Bytes counters{0x00, 0x00, 0x00, 0x2A};
    platform::Bytes keyVersion{0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02};
    platform::Bytes keyBlock;
    // Two leading bytes, then the block itself.
    platform::Bytes rsaReply;
    platform::Bytes readerID;
    platform::Bytes activatedReaderID;
    // 128 bytes per address, as written.
    std::map<uint16_t, platform::Bytes> customData;

    // The command families beyond the system commands, each with what it holds.
    CardContents cards;
    KeyManagementContents keyManagement;
    FirmwareContents firmware;
    EmvContents emv;
    KernelContents kernel;
    SessionCryptoContents session;
    MagneticHeadContents magneticHead;
    CardWaitContents cardWait;
    BarcodeContents barcode;
    ContactlessContents contactless;

    AudioReaderContents();
};

} // namespace ascsim
