#include "printer-extension/EscPosBuilderImpl.h"
#include "printer-extension/EscPosMobileBuilderImpl.h"
#include "printer-extension/OnyxPRNTBuilderImpl.h"
#include "printer-extension/OnyxPRNTLBuilderImpl.h"
#include "printer-extension/PortavoExt.h"
#include "printer-extension/SCBAbsolutePosition.h"
#include "printer-extension/SCBAlignment.h"
#include "printer-extension/SCBBeginDocument.h"
#include "printer-extension/SCBBeginPageMode.h"
#include "printer-extension/SCBBlackMark.h"
#include "printer-extension/SCBCharacterSpace.h"
#include "printer-extension/SCBCodePage.h"
#include "printer-extension/SCBCutPaper.h"
#include "printer-extension/SCBEmphasis.h"
#include "printer-extension/SCBEndDocument.h"
#include "printer-extension/SCBEndPageMode.h"
#include "printer-extension/SCBFontStyle.h"
#include "printer-extension/SCBHorizontalTabPosition.h"
#include "printer-extension/SCBInitialization.h"
#include "printer-extension/SCBInternational.h"
#include "printer-extension/SCBInvert.h"
#include "printer-extension/SCBLineFeed.h"
#include "printer-extension/SCBLineSpace.h"
#include "printer-extension/SCBLogo.h"
#include "printer-extension/SCBMultiple.h"
#include "printer-extension/SCBPageModeRotation.h"
#include "printer-extension/SCBPageModeVerticalAbsolutePosition.h"
#include "printer-extension/SCBPeripheral.h"
#include "printer-extension/SCBSound.h"
#include "printer-extension/SCBUnderLine.h"
#include "printer-extension/SCBUnitFeed.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>

namespace {

using platform::Bytes;
using platform::bytesFromHex;
using platform::hexString;

std::shared_ptr<ISCBBuilder> builderFor(PortavoExtEmulation emulation) {
    return PortavoExt::createCommandBuilder(emulation);
}

// Which encoder variant each emulation's builder hands an operation to: the builder must append
// exactly what that variant appends for the same arguments.
struct BuilderCase {
    std::string name;
    std::function<void(ISCBBuilder&)> operation;
    std::function<void(Bytes&)> encoder;
};

void PrintTo(const BuilderCase& row, std::ostream* out) {
    *out << row.name;
}

using BuilderRow = std::tuple<PortavoExtEmulation, BuilderCase>;

class BuilderTable : public ::testing::TestWithParam<BuilderRow> {};

TEST_P(BuilderTable, HandsTheOperationToItsLanguagesEncoder) {
    const auto& [emulation, row] = GetParam();
    auto builder = builderFor(emulation);
    builder->appendRawData({0xEE});
    row.operation(*builder);
    Bytes expected = {0xEE};
    row.encoder(expected);
    EXPECT_EQ(hexString(builder->commands()), hexString(expected));
}

std::string builderRowName(const ::testing::TestParamInfo<BuilderRow>& info) {
    return std::get<1>(info.param).name;
}

#define BUILDER_TABLE(emulation, rows)                                                             \
    INSTANTIATE_TEST_SUITE_P(emulation, BuilderTable,                                              \
                             ::testing::Combine(::testing::Values(PortavoExtEmulation##emulation), \
                                                ::testing::ValuesIn(rows)),                        \
                             builderRowName)

const SCBRect kArea = {0, 0, 576, 400};

const BuilderCase kOnyxGraphic[] = {
    {"beginDocument", [](ISCBBuilder& b) { b.beginDocument(); },
     [](Bytes& c) {
         SCBBeginDocument::appendOnyxGraphic(c);
     }},
    {"endDocument", [](ISCBBuilder& b) { b.endDocument(); },
     [](Bytes& c) {
         SCBEndDocument::appendOnyxGraphic(c);
     }},
    {"appendInitialization", [](ISCBBuilder& b) { b.appendInitialization(0); },
     [](Bytes& c) {
         SCBInitialization::appendOnyxGraphic(c, 0);
     }},
    {"appendFontStyle",
     [](ISCBBuilder& b) {
         b.appendFontStyle(1);
         b.appendFontStyle(0);
     },
     [](Bytes& c) {
         SCBFontStyle::appendOnyxGraphic(c, 1);
         SCBFontStyle::appendOnyxGraphic(c, 0);
     }},
    {"appendCodePage",
     [](ISCBBuilder& b) {
         b.appendCodePage(42);
         b.appendCodePage(1);
     },
     [](Bytes& c) {
         SCBCodePage::appendOnyxGraphic(c, 42);
         SCBCodePage::appendOnyxGraphic(c, 1);
     }},
    {"appendInternational", [](ISCBBuilder& b) { b.appendInternational(15); },
     [](Bytes& c) {
         SCBInternational::appendOnyxGraphic(c, 15);
     }},
    {"appendLineFeed", [](ISCBBuilder& b) { b.appendLineFeed(); },
     [](Bytes& c) {
         SCBLineFeed::appendOnyxGraphic(c);
     }},
    {"appendLineFeedLines", [](ISCBBuilder& b) { b.appendLineFeed(3); },
     [](Bytes& c) {
         SCBLineFeed::appendOnyxGraphic(c, 3);
     }},
    {"appendUnitFeed", [](ISCBBuilder& b) { b.appendUnitFeed(24); },
     [](Bytes& c) {
         SCBUnitFeed::appendOnyxGraphic(c, 24);
     }},
    {"appendCharacterSpace", [](ISCBBuilder& b) { b.appendCharacterSpace(3); },
     [](Bytes& c) {
         SCBCharacterSpace::appendOnyxGraphic(c, 3);
     }},
    {"appendLineSpace", [](ISCBBuilder& b) { b.appendLineSpace(30); },
     [](Bytes& c) {
         SCBLineSpace::appendOnyxGraphic(c, 30);
     }},
    {"appendEmphasis", [](ISCBBuilder& b) { b.appendEmphasis(true); },
     [](Bytes& c) {
         SCBEmphasis::appendOnyxGraphic(c, true);
     }},
    {"appendInvert", [](ISCBBuilder& b) { b.appendInvert(true); },
     [](Bytes& c) {
         SCBInvert::appendOnyxGraphic(c, true);
     }},
    {"appendMultiple", [](ISCBBuilder& b) { b.appendMultiple(3, 2); },
     [](Bytes& c) {
         SCBMultiple::appendOnyxGraphic(c, 3, 2);
     }},
    {"appendUnderLine", [](ISCBBuilder& b) { b.appendUnderLine(true); },
     [](Bytes& c) {
         SCBUnderLine::appendOnyxGraphic(c, true);
     }},
    {"appendLogo", [](ISCBBuilder& b) { b.appendLogo(1, 120); },
     [](Bytes& c) {
         SCBLogo::appendOnyxGraphic(c, 1, 120);
     }},
    {"appendAbsolutePosition", [](ISCBBuilder& b) { b.appendAbsolutePosition(300); },
     [](Bytes& c) {
         SCBAbsolutePosition::appendOnyxGraphic(c, 300);
     }},
    {"appendAlignment", [](ISCBBuilder& b) { b.appendAlignment(1); },
     [](Bytes& c) {
         SCBAlignment::appendOnyxGraphic(c, 1);
     }},
    {"appendHorizontalTabPosition",
     [](ISCBBuilder& b) {
         b.appendHorizontalTabPosition({8, 16});
     },
     [](Bytes& c) {
         SCBHorizontalTabPosition::appendOnyxGraphic(c, {8, 16});
     }},
    {"appendCutPaper", [](ISCBBuilder& b) { b.appendCutPaper(3); },
     [](Bytes& c) {
         SCBCutPaper::appendOnyxGraphic(c, 3);
     }},
    {"appendPeripheral", [](ISCBBuilder& b) { b.appendPeripheral(1, 200); },
     [](Bytes& c) {
         SCBPeripheral::appendOnyx(c, 1, 200);
     }},
    {"appendSound", [](ISCBBuilder& b) { b.appendSound(1, 2); },
     [](Bytes& c) {
         SCBSound::appendOnyx(c, 1, 2);
     }},
    {"appendBlackMark", [](ISCBBuilder& b) { b.appendBlackMark(1); },
     [](Bytes& c) {
         SCBBlackMark::appendOnyxGraphic(c, 1);
     }},
    {"beginPageMode", [](ISCBBuilder& b) { b.beginPageMode(kArea, 1); },
     [](Bytes& c) {
         SCBBeginPageMode::appendOnyxGraphic(c, kArea, 1);
     }},
    {"endPageMode", [](ISCBBuilder& b) { b.endPageMode(); },
     [](Bytes& c) {
         SCBEndPageMode::appendOnyxGraphic(c);
     }},
    {"appendPageModeVerticalAbsolutePosition",
     [](ISCBBuilder& b) { b.appendPageModeVerticalAbsolutePosition(300); },
     [](Bytes& c) {
         SCBPageModeVerticalAbsolutePosition::appendOnyxGraphic(c, 300);
     }},
    {"appendPageModeRotation", [](ISCBBuilder& b) { b.appendPageModeRotation(1); },
     [](Bytes& c) {
         SCBPageModeRotation::appendOnyxGraphic(c, 1);
     }},
};

const BuilderCase kOnyxDotImpact[] = {
    {"beginDocument", [](ISCBBuilder& b) { b.beginDocument(); },
     [](Bytes& c) {
         SCBBeginDocument::appendOnyx(c);
     }},
    {"endDocument", [](ISCBBuilder& b) { b.endDocument(); },
     [](Bytes& c) {
         SCBEndDocument::appendOnyx(c);
     }},
    {"appendInitialization", [](ISCBBuilder& b) { b.appendInitialization(0); },
     [](Bytes& c) {
         SCBInitialization::appendOnyx(c, 0);
     }},
    {"appendFontStyle",
     [](ISCBBuilder& b) {
         b.appendFontStyle(1);
         b.appendFontStyle(0);
     },
     [](Bytes& c) {
         SCBFontStyle::appendOnyxDotImpact(c, 1);
         SCBFontStyle::appendOnyxDotImpact(c, 0);
     }},
    {"appendCodePage",
     [](ISCBBuilder& b) {
         b.appendCodePage(42);
         b.appendCodePage(1);
     },
     [](Bytes& c) {
         SCBCodePage::appendOnyxDotImpact(c, 42);
         SCBCodePage::appendOnyxDotImpact(c, 1);
     }},
    {"appendInternational", [](ISCBBuilder& b) { b.appendInternational(15); },
     [](Bytes& c) {
         SCBInternational::appendOnyx(c, 15);
     }},
    {"appendLineFeed", [](ISCBBuilder& b) { b.appendLineFeed(); },
     [](Bytes& c) {
         SCBLineFeed::appendOnyx(c);
     }},
    {"appendLineFeedLines", [](ISCBBuilder& b) { b.appendLineFeed(3); },
     [](Bytes& c) {
         SCBLineFeed::appendOnyx(c, 3);
     }},
    {"appendUnitFeed", [](ISCBBuilder& b) { b.appendUnitFeed(24); },
     [](Bytes& c) {
         SCBUnitFeed::appendOnyx(c, 24);
     }},
    {"appendCharacterSpace", [](ISCBBuilder& b) { b.appendCharacterSpace(3); },
     [](Bytes& c) {
         SCBCharacterSpace::appendOnyxDotImpact(c, 3);
     }},
    {"appendLineSpace", [](ISCBBuilder& b) { b.appendLineSpace(30); },
     [](Bytes& c) {
         SCBLineSpace::appendOnyxDotImpact(c, 30);
     }},
    {"appendEmphasis", [](ISCBBuilder& b) { b.appendEmphasis(true); },
     [](Bytes& c) {
         SCBEmphasis::appendOnyx(c, true);
     }},
    {"appendInvert", [](ISCBBuilder& b) { b.appendInvert(true); },
     [](Bytes& c) {
         SCBInvert::appendOnyx(c, true);
     }},
    {"appendMultiple", [](ISCBBuilder& b) { b.appendMultiple(3, 2); },
     [](Bytes& c) {
         SCBMultiple::appendOnyxDotImpact(c, 3, 2);
     }},
    {"appendUnderLine", [](ISCBBuilder& b) { b.appendUnderLine(true); },
     [](Bytes& c) {
         SCBUnderLine::appendOnyx(c, true);
     }},
    {"appendLogo", [](ISCBBuilder& b) { b.appendLogo(1, 120); },
     [](Bytes& c) {
         SCBLogo::appendOnyx(c, 1, 120);
     }},
    {"appendAbsolutePosition", [](ISCBBuilder& b) { b.appendAbsolutePosition(300); },
     [](Bytes& c) {
         SCBAbsolutePosition::appendOnyx(c, 300);
     }},
    {"appendAlignment", [](ISCBBuilder& b) { b.appendAlignment(1); },
     [](Bytes& c) {
         SCBAlignment::appendOnyx(c, 1);
     }},
    {"appendHorizontalTabPosition",
     [](ISCBBuilder& b) {
         b.appendHorizontalTabPosition({8, 16});
     },
     [](Bytes& c) {
         SCBHorizontalTabPosition::appendOnyxDotImpact(c, {8, 16});
     }},
    {"appendCutPaper", [](ISCBBuilder& b) { b.appendCutPaper(3); },
     [](Bytes& c) {
         SCBCutPaper::appendOnyx(c, 3);
     }},
    {"appendPeripheral", [](ISCBBuilder& b) { b.appendPeripheral(1, 200); },
     [](Bytes& c) {
         SCBPeripheral::appendOnyx(c, 1, 200);
     }},
    {"appendSound", [](ISCBBuilder& b) { b.appendSound(1, 2); },
     [](Bytes& c) {
         SCBSound::appendOnyx(c, 1, 2);
     }},
    {"appendBlackMark", [](ISCBBuilder& b) { b.appendBlackMark(1); },
     [](Bytes& c) {
         SCBBlackMark::appendOnyx(c, 1);
     }},
    {"beginPageMode", [](ISCBBuilder& b) { b.beginPageMode(kArea, 1); },
     [](Bytes& c) {
         SCBBeginPageMode::appendOnyxDotImpact(c, kArea, 1);
     }},
    {"endPageMode", [](ISCBBuilder& b) { b.endPageMode(); },
     [](Bytes& c) {
         SCBEndPageMode::appendOnyxDotImpact(c);
     }},
    {"appendPageModeVerticalAbsolutePosition",
     [](ISCBBuilder& b) { b.appendPageModeVerticalAbsolutePosition(300); },
     [](Bytes& c) {
         SCBPageModeVerticalAbsolutePosition::appendOnyxDotImpact(c, 300);
     }},
    {"appendPageModeRotation", [](ISCBBuilder& b) { b.appendPageModeRotation(1); },
     [](Bytes& c) {
         SCBPageModeRotation::appendOnyxDotImpact(c, 1);
     }},
};

const BuilderCase kEscPos[] = {
    {"beginDocument", [](ISCBBuilder& b) { b.beginDocument(); },
     [](Bytes& c) {
         SCBBeginDocument::appendEscPos(c);
     }},
    {"endDocument", [](ISCBBuilder& b) { b.endDocument(); },
     [](Bytes& c) {
         SCBEndDocument::appendEscPos(c);
     }},
    {"appendInitialization", [](ISCBBuilder& b) { b.appendInitialization(0); },
     [](Bytes& c) {
         SCBInitialization::appendEscPos(c, 0);
     }},
    {"appendFontStyle",
     [](ISCBBuilder& b) {
         b.appendFontStyle(1);
         b.appendFontStyle(0);
     },
     [](Bytes& c) {
         SCBFontStyle::appendEscPos(c, 1);
         SCBFontStyle::appendEscPos(c, 0);
     }},
    {"appendCodePage",
     [](ISCBBuilder& b) {
         b.appendCodePage(42);
         b.appendCodePage(1);
     },
     [](Bytes& c) {
         SCBCodePage::appendEscPos(c, 42);
         SCBCodePage::appendEscPos(c, 1);
     }},
    {"appendInternational", [](ISCBBuilder& b) { b.appendInternational(15); },
     [](Bytes& c) {
         SCBInternational::appendEscPos(c, 15);
     }},
    {"appendLineFeed", [](ISCBBuilder& b) { b.appendLineFeed(); },
     [](Bytes& c) {
         SCBLineFeed::appendEscPos(c);
     }},
    {"appendLineFeedLines", [](ISCBBuilder& b) { b.appendLineFeed(3); },
     [](Bytes& c) {
         SCBLineFeed::appendEscPos(c, 3);
     }},
    {"appendUnitFeed", [](ISCBBuilder& b) { b.appendUnitFeed(24); },
     [](Bytes& c) {
         SCBUnitFeed::appendEscPos(c, 24);
     }},
    {"appendCharacterSpace", [](ISCBBuilder& b) { b.appendCharacterSpace(3); },
     [](Bytes& c) {
         SCBCharacterSpace::appendEscPos(c, 3);
     }},
    {"appendLineSpace", [](ISCBBuilder& b) { b.appendLineSpace(30); },
     [](Bytes& c) {
         SCBLineSpace::appendEscPos(c, 30);
     }},
    {"appendEmphasis", [](ISCBBuilder& b) { b.appendEmphasis(true); },
     [](Bytes& c) {
         SCBEmphasis::appendEscPos(c, true);
     }},
    {"appendInvert", [](ISCBBuilder& b) { b.appendInvert(true); },
     [](Bytes& c) {
         SCBInvert::appendEscPos(c, true);
     }},
    {"appendMultiple", [](ISCBBuilder& b) { b.appendMultiple(3, 2); },
     [](Bytes& c) {
         SCBMultiple::appendEscPos(c, 3, 2);
     }},
    {"appendUnderLine", [](ISCBBuilder& b) { b.appendUnderLine(true); },
     [](Bytes& c) {
         SCBUnderLine::appendEscPos(c, true);
     }},
    {"appendLogo", [](ISCBBuilder& b) { b.appendLogo(1, 120); },
     [](Bytes& c) {
         SCBLogo::appendEscPos(c, 1, 120);
     }},
    {"appendAbsolutePosition", [](ISCBBuilder& b) { b.appendAbsolutePosition(300); },
     [](Bytes& c) {
         SCBAbsolutePosition::appendEscPos(c, 300);
     }},
    {"appendAlignment", [](ISCBBuilder& b) { b.appendAlignment(1); },
     [](Bytes& c) {
         SCBAlignment::appendEscPos(c, 1);
     }},
    {"appendHorizontalTabPosition",
     [](ISCBBuilder& b) {
         b.appendHorizontalTabPosition({8, 16});
     },
     [](Bytes& c) {
         SCBHorizontalTabPosition::appendEscPos(c, {8, 16});
     }},
    {"appendCutPaper", [](ISCBBuilder& b) { b.appendCutPaper(3); },
     [](Bytes& c) {
         SCBCutPaper::appendEscPos(c, 3);
     }},
    {"appendPeripheral", [](ISCBBuilder& b) { b.appendPeripheral(1, 200); },
     [](Bytes& c) {
         SCBPeripheral::appendEscPos(c, 1, 200);
     }},
    {"appendSound", [](ISCBBuilder& b) { b.appendSound(1, 2); },
     [](Bytes& c) {
         SCBSound::appendEscPos(c, 1, 2);
     }},
    {"appendBlackMark", [](ISCBBuilder& b) { b.appendBlackMark(1); },
     [](Bytes& c) {
         SCBBlackMark::appendEscPos(c, 1);
     }},
    {"beginPageMode", [](ISCBBuilder& b) { b.beginPageMode(kArea, 1); },
     [](Bytes& c) {
         SCBBeginPageMode::appendEscPos(c, kArea, 1);
     }},
    {"endPageMode", [](ISCBBuilder& b) { b.endPageMode(); },
     [](Bytes& c) {
         SCBEndPageMode::appendEscPos(c);
     }},
    {"appendPageModeVerticalAbsolutePosition",
     [](ISCBBuilder& b) { b.appendPageModeVerticalAbsolutePosition(300); },
     [](Bytes& c) {
         SCBPageModeVerticalAbsolutePosition::appendEscPos(c, 300);
     }},
    {"appendPageModeRotation", [](ISCBBuilder& b) { b.appendPageModeRotation(1); },
     [](Bytes& c) {
         SCBPageModeRotation::appendEscPos(c, 1);
     }},
};

const BuilderCase kEscPosMobile[] = {
    {"beginDocument", [](ISCBBuilder& b) { b.beginDocument(); },
     [](Bytes& c) {
         SCBBeginDocument::appendEscPosMobile(c);
     }},
    {"endDocument", [](ISCBBuilder& b) { b.endDocument(); },
     [](Bytes& c) {
         SCBEndDocument::appendEscPos(c);
     }},
    {"appendInitialization", [](ISCBBuilder& b) { b.appendInitialization(0); },
     [](Bytes& c) {
         SCBInitialization::appendEscPosMobile(c, 0);
     }},
    {"appendFontStyle",
     [](ISCBBuilder& b) {
         b.appendFontStyle(1);
         b.appendFontStyle(0);
     },
     [](Bytes& c) {
         SCBFontStyle::appendEscPosMobile(c, 1);
         SCBFontStyle::appendEscPosMobile(c, 0);
     }},
    {"appendCodePage",
     [](ISCBBuilder& b) {
         b.appendCodePage(42);
         b.appendCodePage(1);
     },
     [](Bytes& c) {
         SCBCodePage::appendEscPosMobile(c, 42);
         SCBCodePage::appendEscPosMobile(c, 1);
     }},
    {"appendInternational", [](ISCBBuilder& b) { b.appendInternational(15); },
     [](Bytes& c) {
         SCBInternational::appendEscPosMobile(c, 15);
     }},
    {"appendLineFeed", [](ISCBBuilder& b) { b.appendLineFeed(); },
     [](Bytes& c) {
         SCBLineFeed::appendEscPos(c);
     }},
    {"appendLineFeedLines", [](ISCBBuilder& b) { b.appendLineFeed(3); },
     [](Bytes& c) {
         SCBLineFeed::appendEscPos(c, 3);
     }},
    {"appendUnitFeed", [](ISCBBuilder& b) { b.appendUnitFeed(24); },
     [](Bytes& c) {
         SCBUnitFeed::appendEscPosMobile(c, 24);
     }},
    {"appendCharacterSpace", [](ISCBBuilder& b) { b.appendCharacterSpace(3); },
     [](Bytes& c) {
         SCBCharacterSpace::appendEscPos(c, 3);
     }},
    {"appendLineSpace", [](ISCBBuilder& b) { b.appendLineSpace(30); },
     [](Bytes& c) {
         SCBLineSpace::appendEscPosMobile(c, 30);
     }},
    {"appendEmphasis", [](ISCBBuilder& b) { b.appendEmphasis(true); },
     [](Bytes& c) {
         SCBEmphasis::appendEscPos(c, true);
     }},
    {"appendInvert", [](ISCBBuilder& b) { b.appendInvert(true); },
     [](Bytes& c) {
         SCBInvert::appendEscPos(c, true);
     }},
    {"appendMultiple", [](ISCBBuilder& b) { b.appendMultiple(3, 2); },
     [](Bytes& c) {
         SCBMultiple::appendEscPos(c, 3, 2);
     }},
    {"appendUnderLine", [](ISCBBuilder& b) { b.appendUnderLine(true); },
     [](Bytes& c) {
         SCBUnderLine::appendEscPosMobile(c, true);
     }},
    {"appendLogo", [](ISCBBuilder& b) { b.appendLogo(1, 120); },
     [](Bytes& c) {
         SCBLogo::appendEscPosMobile(c, 1, 120);
     }},
    {"appendAbsolutePosition", [](ISCBBuilder& b) { b.appendAbsolutePosition(300); },
     [](Bytes& c) {
         SCBAbsolutePosition::appendEscPos(c, 300);
     }},
    {"appendAlignment", [](ISCBBuilder& b) { b.appendAlignment(1); },
     [](Bytes& c) {
         SCBAlignment::appendEscPos(c, 1);
     }},
    {"appendHorizontalTabPosition",
     [](ISCBBuilder& b) {
         b.appendHorizontalTabPosition({8, 16});
     },
     [](Bytes& c) {
         SCBHorizontalTabPosition::appendEscPosMobile(c, {8, 16});
     }},
    {"appendCutPaper", [](ISCBBuilder& b) { b.appendCutPaper(3); },
     [](Bytes& c) {
         SCBCutPaper::appendEscPosMobile(c, 3);
     }},
    {"appendPeripheral", [](ISCBBuilder& b) { b.appendPeripheral(1, 200); },
     [](Bytes& c) {
         SCBPeripheral::appendEscPosMobile(c, 1, 200);
     }},
    {"appendSound", [](ISCBBuilder& b) { b.appendSound(1, 2); },
     [](Bytes& c) {
         SCBSound::appendEscPosMobile(c, 1, 2);
     }},
    {"appendBlackMark", [](ISCBBuilder& b) { b.appendBlackMark(1); },
     [](Bytes& c) {
         SCBBlackMark::appendEscPosMobile(c, 1);
     }},
    {"beginPageMode", [](ISCBBuilder& b) { b.beginPageMode(kArea, 1); },
     [](Bytes& c) {
         SCBBeginPageMode::appendEscPos(c, kArea, 1);
     }},
    {"endPageMode", [](ISCBBuilder& b) { b.endPageMode(); },
     [](Bytes& c) {
         SCBEndPageMode::appendEscPos(c);
     }},
    {"appendPageModeVerticalAbsolutePosition",
     [](ISCBBuilder& b) { b.appendPageModeVerticalAbsolutePosition(300); },
     [](Bytes& c) {
         SCBPageModeVerticalAbsolutePosition::appendEscPos(c, 300);
     }},
    {"appendPageModeRotation", [](ISCBBuilder& b) { b.appendPageModeRotation(1); },
     [](Bytes& c) {
         SCBPageModeRotation::appendEscPos(c, 1);
     }},
};

const BuilderCase kOnyxPRNT[] = {
    {"beginDocument", [](ISCBBuilder& b) { b.beginDocument(); },
     [](Bytes& c) {
         SCBBeginDocument::appendOnyx(c);
     }},
    {"endDocument", [](ISCBBuilder& b) { b.endDocument(); },
     [](Bytes& c) {
         SCBEndDocument::appendOnyx(c);
     }},
    {"appendInitialization", [](ISCBBuilder& b) { b.appendInitialization(0); },
     [](Bytes& c) {
         SCBInitialization::appendOnyx(c, 0);
     }},
    {"appendFontStyle",
     [](ISCBBuilder& b) {
         b.appendFontStyle(1);
         b.appendFontStyle(0);
     },
     [](Bytes& c) {
         SCBFontStyle::appendOnyx(c, 1);
         SCBFontStyle::appendOnyx(c, 0);
     }},
    {"appendCodePage",
     [](ISCBBuilder& b) {
         b.appendCodePage(42);
         b.appendCodePage(1);
     },
     [](Bytes& c) {
         SCBCodePage::appendOnyx(c, 42);
         SCBCodePage::appendOnyx(c, 1);
     }},
    {"appendInternational", [](ISCBBuilder& b) { b.appendInternational(15); },
     [](Bytes& c) {
         SCBInternational::appendOnyx(c, 15);
     }},
    {"appendLineFeed", [](ISCBBuilder& b) { b.appendLineFeed(); },
     [](Bytes& c) {
         SCBLineFeed::appendOnyx(c);
     }},
    {"appendLineFeedLines", [](ISCBBuilder& b) { b.appendLineFeed(3); },
     [](Bytes& c) {
         SCBLineFeed::appendOnyx(c, 3);
     }},
    {"appendUnitFeed", [](ISCBBuilder& b) { b.appendUnitFeed(24); },
     [](Bytes& c) {
         SCBUnitFeed::appendOnyx(c, 24);
     }},
    {"appendCharacterSpace", [](ISCBBuilder& b) { b.appendCharacterSpace(3); },
     [](Bytes& c) {
         SCBCharacterSpace::appendOnyx(c, 3);
     }},
    {"appendLineSpace", [](ISCBBuilder& b) { b.appendLineSpace(30); },
     [](Bytes& c) {
         SCBLineSpace::appendOnyx(c, 30);
     }},
    {"appendEmphasis", [](ISCBBuilder& b) { b.appendEmphasis(true); },
     [](Bytes& c) {
         SCBEmphasis::appendOnyx(c, true);
     }},
    {"appendInvert", [](ISCBBuilder& b) { b.appendInvert(true); },
     [](Bytes& c) {
         SCBInvert::appendOnyx(c, true);
     }},
    {"appendMultiple", [](ISCBBuilder& b) { b.appendMultiple(3, 2); },
     [](Bytes& c) {
         SCBMultiple::appendOnyx(c, 3, 2);
     }},
    {"appendUnderLine", [](ISCBBuilder& b) { b.appendUnderLine(true); },
     [](Bytes& c) {
         SCBUnderLine::appendOnyx(c, true);
     }},
    {"appendLogo", [](ISCBBuilder& b) { b.appendLogo(1, 120); },
     [](Bytes& c) {
         SCBLogo::appendOnyxPRNT(c, 1, 120);
     }},
    {"appendAbsolutePosition", [](ISCBBuilder& b) { b.appendAbsolutePosition(300); },
     [](Bytes& c) {
         SCBAbsolutePosition::appendOnyx(c, 300);
     }},
    {"appendAlignment", [](ISCBBuilder& b) { b.appendAlignment(1); },
     [](Bytes& c) {
         SCBAlignment::appendOnyx(c, 1);
     }},
    {"appendHorizontalTabPosition",
     [](ISCBBuilder& b) {
         b.appendHorizontalTabPosition({8, 16});
     },
     [](Bytes& c) {
         SCBHorizontalTabPosition::appendOnyx(c, {8, 16});
     }},
    {"appendCutPaper", [](ISCBBuilder& b) { b.appendCutPaper(3); },
     [](Bytes& c) {
         SCBCutPaper::appendOnyx(c, 3);
     }},
    {"appendPeripheral", [](ISCBBuilder& b) { b.appendPeripheral(1, 200); },
     [](Bytes& c) {
         SCBPeripheral::appendOnyx(c, 1, 200);
     }},
    {"appendSound", [](ISCBBuilder& b) { b.appendSound(1, 2); },
     [](Bytes& c) {
         SCBSound::appendOnyx(c, 1, 2);
     }},
    {"appendBlackMark", [](ISCBBuilder& b) { b.appendBlackMark(1); },
     [](Bytes& c) {
         SCBBlackMark::appendOnyxPRNT(c, 1);
     }},
    {"beginPageMode", [](ISCBBuilder& b) { b.beginPageMode(kArea, 1); },
     [](Bytes& c) {
         SCBBeginPageMode::appendOnyx(c, kArea, 1);
     }},
    {"endPageMode", [](ISCBBuilder& b) { b.endPageMode(); },
     [](Bytes& c) {
         SCBEndPageMode::appendOnyx(c);
     }},
    {"appendPageModeVerticalAbsolutePosition",
     [](ISCBBuilder& b) { b.appendPageModeVerticalAbsolutePosition(300); },
     [](Bytes& c) {
         SCBPageModeVerticalAbsolutePosition::appendOnyx(c, 300);
     }},
    {"appendPageModeRotation", [](ISCBBuilder& b) { b.appendPageModeRotation(1); },
     [](Bytes& c) {
         SCBPageModeRotation::appendOnyx(c, 1);
     }},
};

const BuilderCase kOnyxLine[] = {
    {"beginDocument", [](ISCBBuilder& b) { b.beginDocument(); },
     [](Bytes& c) {
         SCBBeginDocument::appendOnyx(c);
     }},
    {"endDocument", [](ISCBBuilder& b) { b.endDocument(); },
     [](Bytes& c) {
         SCBEndDocument::appendOnyx(c);
     }},
    {"appendInitialization", [](ISCBBuilder& b) { b.appendInitialization(0); },
     [](Bytes& c) {
         SCBInitialization::appendOnyx(c, 0);
     }},
    {"appendFontStyle",
     [](ISCBBuilder& b) {
         b.appendFontStyle(1);
         b.appendFontStyle(0);
     },
     [](Bytes& c) {
         SCBFontStyle::appendOnyx(c, 1);
         SCBFontStyle::appendOnyx(c, 0);
     }},
    {"appendCodePage",
     [](ISCBBuilder& b) {
         b.appendCodePage(42);
         b.appendCodePage(1);
     },
     [](Bytes& c) {
         SCBCodePage::appendOnyx(c, 42);
         SCBCodePage::appendOnyx(c, 1);
     }},
    {"appendInternational", [](ISCBBuilder& b) { b.appendInternational(15); },
     [](Bytes& c) {
         SCBInternational::appendOnyx(c, 15);
     }},
    {"appendLineFeed", [](ISCBBuilder& b) { b.appendLineFeed(); },
     [](Bytes& c) {
         SCBLineFeed::appendOnyx(c);
     }},
    {"appendLineFeedLines", [](ISCBBuilder& b) { b.appendLineFeed(3); },
     [](Bytes& c) {
         SCBLineFeed::appendOnyx(c, 3);
     }},
    {"appendUnitFeed", [](ISCBBuilder& b) { b.appendUnitFeed(24); },
     [](Bytes& c) {
         SCBUnitFeed::appendOnyx(c, 24);
     }},
    {"appendCharacterSpace", [](ISCBBuilder& b) { b.appendCharacterSpace(3); },
     [](Bytes& c) {
         SCBCharacterSpace::appendOnyx(c, 3);
     }},
    {"appendLineSpace", [](ISCBBuilder& b) { b.appendLineSpace(30); },
     [](Bytes& c) {
         SCBLineSpace::appendOnyx(c, 30);
     }},
    {"appendEmphasis", [](ISCBBuilder& b) { b.appendEmphasis(true); },
     [](Bytes& c) {
         SCBEmphasis::appendOnyx(c, true);
     }},
    {"appendInvert", [](ISCBBuilder& b) { b.appendInvert(true); },
     [](Bytes& c) {
         SCBInvert::appendOnyx(c, true);
     }},
    {"appendMultiple", [](ISCBBuilder& b) { b.appendMultiple(3, 2); },
     [](Bytes& c) {
         SCBMultiple::appendOnyx(c, 3, 2);
     }},
    {"appendUnderLine", [](ISCBBuilder& b) { b.appendUnderLine(true); },
     [](Bytes& c) {
         SCBUnderLine::appendOnyx(c, true);
     }},
    {"appendLogo", [](ISCBBuilder& b) { b.appendLogo(1, 120); },
     [](Bytes& c) {
         SCBLogo::appendOnyx(c, 1, 120);
     }},
    {"appendAbsolutePosition", [](ISCBBuilder& b) { b.appendAbsolutePosition(300); },
     [](Bytes& c) {
         SCBAbsolutePosition::appendOnyx(c, 300);
     }},
    {"appendAlignment", [](ISCBBuilder& b) { b.appendAlignment(1); },
     [](Bytes& c) {
         SCBAlignment::appendOnyx(c, 1);
     }},
    {"appendHorizontalTabPosition",
     [](ISCBBuilder& b) {
         b.appendHorizontalTabPosition({8, 16});
     },
     [](Bytes& c) {
         SCBHorizontalTabPosition::appendOnyx(c, {8, 16});
     }},
    {"appendCutPaper", [](ISCBBuilder& b) { b.appendCutPaper(3); },
     [](Bytes& c) {
         SCBCutPaper::appendOnyx(c, 3);
     }},
    {"appendPeripheral", [](ISCBBuilder& b) { b.appendPeripheral(1, 200); },
     [](Bytes& c) {
         SCBPeripheral::appendOnyx(c, 1, 200);
     }},
    {"appendSound", [](ISCBBuilder& b) { b.appendSound(1, 2); },
     [](Bytes& c) {
         SCBSound::appendOnyx(c, 1, 2);
     }},
    {"appendBlackMark", [](ISCBBuilder& b) { b.appendBlackMark(1); },
     [](Bytes& c) {
         SCBBlackMark::appendOnyx(c, 1);
     }},
    {"beginPageMode", [](ISCBBuilder& b) { b.beginPageMode(kArea, 1); },
     [](Bytes& c) {
         SCBBeginPageMode::appendOnyx(c, kArea, 1);
     }},
    {"endPageMode", [](ISCBBuilder& b) { b.endPageMode(); },
     [](Bytes& c) {
         SCBEndPageMode::appendOnyx(c);
     }},
    {"appendPageModeVerticalAbsolutePosition",
     [](ISCBBuilder& b) { b.appendPageModeVerticalAbsolutePosition(300); },
     [](Bytes& c) {
         SCBPageModeVerticalAbsolutePosition::appendOnyx(c, 300);
     }},
    {"appendPageModeRotation", [](ISCBBuilder& b) { b.appendPageModeRotation(1); },
     [](Bytes& c) {
         SCBPageModeRotation::appendOnyx(c, 1);
     }},
};

BUILDER_TABLE(OnyxPRNT, kOnyxPRNT);
// OnyxPRNTL speaks OnyxPRNT in every command; only the raster form of images differs.
BUILDER_TABLE(OnyxPRNTL, kOnyxPRNT);
BUILDER_TABLE(OnyxLine, kOnyxLine);
BUILDER_TABLE(OnyxGraphic, kOnyxGraphic);
BUILDER_TABLE(OnyxDotImpact, kOnyxDotImpact);
BUILDER_TABLE(EscPos, kEscPos);
BUILDER_TABLE(EscPosMobile, kEscPosMobile);

// A whole job per emulation, byte for byte.
struct JobCase {
    std::string name;
    PortavoExtEmulation emulation;
    std::function<void(ISCBBuilder&)> job;
    std::string expected;
};

void PrintTo(const JobCase& row, std::ostream* out) {
    *out << row.name;
}

class BuilderJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(BuilderJob, AppendsTheLanguagesBytes) {
    auto builder = builderFor(GetParam().emulation);
    GetParam().job(*builder);
    EXPECT_EQ(hexString(builder->commands()), hexString(bytesFromHex(GetParam().expected)));
}

void beginDocument(ISCBBuilder& b) {
    b.beginDocument();
}

void documentOnly(ISCBBuilder& b) {
    b.beginDocument();
    b.endDocument();
}

// The drawer pulse as the app sends it.
void drawerJob(ISCBBuilder& b) {
    b.beginDocument();
    b.appendPeripheral(0);
    b.endDocument();
}

void drawer2Job(ISCBBuilder& b) {
    b.beginDocument();
    b.appendPeripheral(1);
    b.endDocument();
}

void cutJob(ISCBBuilder& b) {
    b.appendCutPaper(SCBCutPaperActionPartialCutWithFeed);
}

void buzzerJob(ISCBBuilder& b) {
    b.appendSound(0);
}

const std::string kGraphicBegin = "1B 2A 72 41 1B 2A 72 50 30 00 1B 2A 72 45 31 00";
const std::string kEscPosBegin = "1B 40 1D 50 B4 B4 1C 43 31";
const std::string kOnyxBuzzer = "1B 1D 19 11 31 0A 0A 1B 1D 19 12 31 01 00";

const JobCase kJobs[] = {
    {"OnyxPRNTBegin", PortavoExtEmulationOnyxPRNT, beginDocument, "1B 40"},
    {"OnyxPRNTLBegin", PortavoExtEmulationOnyxPRNTL, beginDocument, "1B 40"},
    {"OnyxLineBegin", PortavoExtEmulationOnyxLine, beginDocument, "1B 40"},
    {"OnyxGraphicBegin", PortavoExtEmulationOnyxGraphic, beginDocument, kGraphicBegin},
    {"OnyxDotImpactBegin", PortavoExtEmulationOnyxDotImpact, beginDocument, "1B 40"},
    {"EscPosBegin", PortavoExtEmulationEscPos, beginDocument, kEscPosBegin},
    {"EscPosMobileBegin", PortavoExtEmulationEscPosMobile, beginDocument, "1B 40 1C 43 31"},
    {"OnyxPRNTDocument", PortavoExtEmulationOnyxPRNT, documentOnly, "1B 40"},
    {"OnyxGraphicDocument", PortavoExtEmulationOnyxGraphic, documentOnly,
     kGraphicBegin + " 1B 2A 72 42"},
    {"OnyxPRNTDrawer", PortavoExtEmulationOnyxPRNT, drawerJob, "1B 40 1B 07 14 14 07"},
    {"OnyxPRNTDrawer2", PortavoExtEmulationOnyxPRNT, drawer2Job, "1B 40 1B 07 14 14 1A"},
    {"OnyxPRNTLDrawer", PortavoExtEmulationOnyxPRNTL, drawerJob, "1B 40 1B 07 14 14 07"},
    {"OnyxLineDrawer", PortavoExtEmulationOnyxLine, drawerJob, "1B 40 1B 07 14 14 07"},
    {"OnyxGraphicDrawer", PortavoExtEmulationOnyxGraphic, drawerJob,
     kGraphicBegin + " 1B 07 14 14 07 1B 2A 72 42"},
    {"OnyxDotImpactDrawer", PortavoExtEmulationOnyxDotImpact, drawerJob, "1B 40 1B 07 14 14 07"},
    {"EscPosDrawer", PortavoExtEmulationEscPos, drawerJob, kEscPosBegin + " 1B 70 30 64 64"},
    {"EscPosMobileDrawer", PortavoExtEmulationEscPosMobile, drawerJob, "1B 40 1C 43 31"},
    {"OnyxPRNTCut", PortavoExtEmulationOnyxPRNT, cutJob, "0A 1B 64 33"},
    {"OnyxDotImpactCut", PortavoExtEmulationOnyxDotImpact, cutJob, "0A 1B 64 33"},
    {"OnyxGraphicCut", PortavoExtEmulationOnyxGraphic, cutJob,
     "1B 2A 72 65 31 33 00 1B 0C 19 1B 2A 72 46 31 33 00 1B 0C 00"},
    {"EscPosCut", PortavoExtEmulationEscPos, cutJob, "0A 1D 56 42 00"},
    {"EscPosMobileCut", PortavoExtEmulationEscPosMobile, cutJob, "0A 0A 0A 0A 1B 7A 1B 79"},
    {"OnyxGraphicBuzzer", PortavoExtEmulationOnyxGraphic, buzzerJob, kOnyxBuzzer},
    {"OnyxDotImpactBuzzer", PortavoExtEmulationOnyxDotImpact, buzzerJob, kOnyxBuzzer},
    {"EscPosBuzzer", PortavoExtEmulationEscPos, buzzerJob, kOnyxBuzzer},
    {"EscPosMobileBuzzer", PortavoExtEmulationEscPosMobile, buzzerJob, ""},
    {"OnyxPRNTLineFeeds", PortavoExtEmulationOnyxPRNT,
     [](ISCBBuilder& b) {
         b.appendLineFeed(0);
         b.appendUnitFeed(0);
         b.appendLineFeed(200);
     },
     "1B 61 7F"},
    {"OnyxPRNTBlackMark", PortavoExtEmulationOnyxPRNT,
     [](ISCBBuilder& b) {
         for (int64_t type : {0, 1, 2, 3}) {
             b.appendBlackMark(type);
         }
     },
     ""},
    {"OnyxPRNTLLogo", PortavoExtEmulationOnyxPRNTL,
     [](ISCBBuilder& b) { b.appendLogo(SCBLogoSizeNormal, 1); },
     "1B 1D 28 4C 06 00 30 45 30 31 01 01"},
    {"OnyxLineLogo", PortavoExtEmulationOnyxLine,
     [](ISCBBuilder& b) { b.appendLogo(SCBLogoSizeNormal, 1); }, "1B 1C 70 01 30"},
    {"EscPosTextLine", PortavoExtEmulationEscPos,
     [](ISCBBuilder& b) {
         b.appendCodePage(SCBCodePageTypeCP858);
         b.appendDataWithAlignment(platform::bytesOf("Total"), SCBAlignmentPositionRight);
         b.appendDataWithEmphasis(platform::bytesOf("9.99"));
         b.appendLineFeed();
     },
     "1B 74 13 1B 61 32 54 6F 74 61 6C 1B 61 30 1B 45 01 39 2E 39 39 1B 45 00 0A"},
    {"OnyxGraphicDropsText", PortavoExtEmulationOnyxGraphic,
     [](ISCBBuilder& b) {
         const uint8_t text[] = {'a', 'b', 'c'};
         b.appendData(platform::bytesOf("abc"));
         b.appendBytes(text, sizeof text);
         b.appendByte('a');
         b.appendDataWithEmphasis(platform::bytesOf("abc"));
         b.appendDataWithLineFeed(platform::bytesOf("abc"));
         b.appendDataWithMultiple(platform::bytesOf("abc"), 2, 2);
     },
     ""},
    {"OnyxGraphicKeepsRawBytes", PortavoExtEmulationOnyxGraphic,
     [](ISCBBuilder& b) {
         const uint8_t text[] = {'d', 'e'};
         b.appendRawData(platform::bytesOf("abc"));
         b.appendRawBytes(text, sizeof text);
         b.appendRawByte('f');
     },
     "61 62 63 64 65 66"},
};
INSTANTIATE_TEST_SUITE_P(Jobs, BuilderJob, ::testing::ValuesIn(kJobs),
                         [](const auto& info) { return info.param.name; });

// The page-mode flag of the builders whose images change form inside page mode.
template <class Builder> class PageModeFlag : public ::testing::Test {};
using PageModeBuilders = ::testing::Types<OnyxPRNTBuilderImpl, OnyxPRNTLBuilderImpl,
                                          EscPosBuilderImpl, EscPosMobileBuilderImpl>;
TYPED_TEST_SUITE(PageModeFlag, PageModeBuilders);

TYPED_TEST(PageModeFlag, FollowsPageModeAndIsClearedByDocumentAndInitialisation) {
    TypeParam builder;
    EXPECT_FALSE(builder.pageMode());
    builder.beginPageMode(kArea, 0);
    EXPECT_TRUE(builder.pageMode());
    builder.appendLineFeed();
    builder.appendCutPaper(0);
    EXPECT_TRUE(builder.pageMode());
    builder.endPageMode();
    EXPECT_FALSE(builder.pageMode());
    builder.beginPageMode(kArea, 0);
    builder.beginDocument();
    EXPECT_FALSE(builder.pageMode());
    builder.beginPageMode(kArea, 0);
    builder.appendInitialization(0);
    EXPECT_FALSE(builder.pageMode());
    builder.setPageMode(true);
    EXPECT_TRUE(builder.pageMode());
}

} // namespace
