#pragma once

#include "printer-extension/ISCBBuilder.h"
#include "printer-extension/PortavoExtEmulation.h"
#include "printer-extension/graphics/ISCPConnectParser.h"
#include "printer-extension/graphics/ISDCBBuilder.h"
#include "printer-extension/graphics/ISSCBBuilder.h"
#include "printer-extension/graphics/ISSCPWeightParser.h"

#include <memory>
#include <string>

// Entry point of the printer command package: hands out a fresh builder per call and keeps no
// state.
class PortavoExt {
public:
    static std::string description();

    // The builder of the emulation's command language; OnyxPRNT for 0 and for every value that
    // names no language.
    static std::shared_ptr<ISCBBuilder> createCommandBuilder(PortavoExtEmulation emulation);

    // The peripherals behind the printer; each argument (a model number) is not looked at.
    // The customer display (SCD222BuilderImpl).
    static std::shared_ptr<ISDCBBuilder> createDisplayCommandBuilder(int64_t model);
    // The scale (APSBuilderImpl).
    static std::shared_ptr<ISSCBBuilder> createScaleCommandBuilder(int64_t model);
    // Connection queries of the barcode reader, the customer display and the scale.
    static std::shared_ptr<ISCPConnectParser> createBcrConnectParser(int64_t model);
    static std::shared_ptr<ISCPConnectParser> createDisplayConnectParser(int64_t model);
    static std::shared_ptr<ISCPConnectParser> createScaleConnectParser(int64_t model);
    // The scale's weight reply (APSWeightParserImpl).
    static std::shared_ptr<ISSCPWeightParser> createScaleWeightParser(int64_t model);
};
