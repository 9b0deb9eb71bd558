#pragma once

#include "printer-extension/graphics/ISCPParser.h"

#include <array>

// Asks the printer whether a peripheral is attached. The query is answered by the same four bytes
// and a status byte whose bit 02 says "connected"; bytes before the header are dropped, the
// status byte and what follows stay at the front of the buffer.
class ISCPConnectParser : public ISCPParser {
public:
    bool connect() const { return connectInternal_; }
    bool connectInternal() const { return connectInternal_; }
    void setConnectInternal(bool connect) { connectInternal_ = connect; }

    platform::Bytes createSendCommands() const override;

protected:
    explicit ISCPConnectParser(std::array<uint8_t, 4> header);

private:
    int64_t parse(uint8_t* buffer, int32_t* count);

    std::array<uint8_t, 4> header_;
    bool connectInternal_ = false;
};

// The scale: 1B 1E 42 51.
class SSCPConnectParser : public ISCPConnectParser {
public:
    SSCPConnectParser() : ISCPConnectParser({0x1B, 0x1E, 0x42, 0x51}) {}
};

// The customer display: 1B 1E 42 41.
class SDCPConnectParser : public ISCPConnectParser {
public:
    SDCPConnectParser() : ISCPConnectParser({0x1B, 0x1E, 0x42, 0x41}) {}
};

// The barcode reader: 1B 1E 42 31.
class SBcrCPConnectParser : public ISCPConnectParser {
public:
    SBcrCPConnectParser() : ISCPConnectParser({0x1B, 0x1E, 0x42, 0x31}) {}
};
