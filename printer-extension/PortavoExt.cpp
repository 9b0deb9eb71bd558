#include "printer-extension/PortavoExt.h"

#include "printer-extension/EscPosBuilderImpl.h"
#include "printer-extension/EscPosMobileBuilderImpl.h"
#include "printer-extension/OnyxDotImpactBuilderImpl.h"
#include "printer-extension/OnyxGraphicBuilderImpl.h"
#include "printer-extension/OnyxLineBuilderImpl.h"
#include "printer-extension/OnyxPRNTBuilderImpl.h"
#include "printer-extension/OnyxPRNTLBuilderImpl.h"
#include "printer-extension/graphics/APSBuilderImpl.h"
#include "printer-extension/graphics/APSWeightParserImpl.h"
#include "printer-extension/graphics/SCD222BuilderImpl.h"

namespace {
constexpr const char* kVersion = "1.8.0";
}

std::string PortavoExt::description() {
    return std::string("Portavo_Extension version ") + kVersion;
}

std::shared_ptr<ISCBBuilder> PortavoExt::createCommandBuilder(PortavoExtEmulation emulation) {
    switch (emulation) {
    case PortavoExtEmulationOnyxLine:
        return std::make_shared<OnyxLineBuilderImpl>();
    case PortavoExtEmulationOnyxGraphic:
        return std::make_shared<OnyxGraphicBuilderImpl>();
    case PortavoExtEmulationEscPos:
        return std::make_shared<EscPosBuilderImpl>();
    case PortavoExtEmulationEscPosMobile:
        return std::make_shared<EscPosMobileBuilderImpl>();
    case PortavoExtEmulationOnyxDotImpact:
        return std::make_shared<OnyxDotImpactBuilderImpl>();
    case PortavoExtEmulationOnyxPRNTL:
        return std::make_shared<OnyxPRNTLBuilderImpl>();
    default:
        return std::make_shared<OnyxPRNTBuilderImpl>();
    }
}

std::shared_ptr<ISDCBBuilder> PortavoExt::createDisplayCommandBuilder(int64_t /*model*/) {
    return std::make_shared<SCD222BuilderImpl>();
}

std::shared_ptr<ISSCBBuilder> PortavoExt::createScaleCommandBuilder(int64_t /*model*/) {
    return std::make_shared<APSBuilderImpl>();
}

std::shared_ptr<ISCPConnectParser> PortavoExt::createBcrConnectParser(int64_t /*model*/) {
    return std::make_shared<SBcrCPConnectParser>();
}

std::shared_ptr<ISCPConnectParser> PortavoExt::createDisplayConnectParser(int64_t /*model*/) {
    return std::make_shared<SDCPConnectParser>();
}

std::shared_ptr<ISCPConnectParser> PortavoExt::createScaleConnectParser(int64_t /*model*/) {
    return std::make_shared<SSCPConnectParser>();
}

std::shared_ptr<ISSCPWeightParser> PortavoExt::createScaleWeightParser(int64_t /*model*/) {
    return std::make_shared<APSWeightParserImpl>();
}
