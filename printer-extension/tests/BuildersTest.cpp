/*
 * Checks the command builders from three sides. The first suite crosses emulations with a table of
 * operations, runs each on a new builder and compares its buffer with what the matching encoder
 * function appends for the same arguments. That proves the right encoder was chosen but not that
 * its bytes are right, so a second suite compares whole jobs with literal hex. A typed suite then
 * follows the page-mode flag through calls on the concrete builder classes. Each test makes its
 * own builder, so no state passes from one test to another.
 */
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

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

using platform::Bytes;
using platform::bytesFromHex;
using platform::hexString;

// Both parameterised suites get their builders here, so they also exercise the choice that
// createCommandBuilder makes for an emulation.
std::shared_ptr<ISCBBuilder> builderFor(PortavoExtEmulation emulation) {
    return PortavoExt::createCommandBuilder(emulation);
}

// The languages a builder speaks, one column each in the command table below.
enum Language { OnyxPRNT, OnyxLine, OnyxGraphic, OnyxDotImpact, EscPos, EscPosMobile, kLanguages };

using Encoder = std::function<void(Bytes&)>;

// One builder operation and, per language, the encoder variant its builder must hand it to: the
// builder must append exactly what that variant appends for the same arguments.
struct Command {
    // Becomes the second half of a generated test name, so it must be unique in the table and use
    // only letters, digits and underscores. That is why the appendLineFeed overload with a count
    // is listed as appendLineFeedLines.
    std::string name;
    // Makes the row's calls through the interface, so the same closure works on the builder of any
    // emulation.
    std::function<void(ISCBBuilder&)> operation;
    // Indexed by Language, so the functions in a row must stand in enum order; two swapped entries
    // would still compile, as their signatures are equal. A column need not name its own language:
    // OnyxGraphic takes appendOnyx for appendPeripheral and appendSound.
    std::array<Encoder, kLanguages> encoders;
};

// GoogleTest finds PrintTo by argument-dependent lookup when it describes a parameter. Without it,
// a failure would show the struct as raw bytes instead of the operation's name.
void PrintTo(const Command& command, std::ostream* out) {
    *out << command.name;
}

// Calls the builder's method once per argument list, and each language's variant with the same
// lists. The parameter types are given, not deduced, so that they pick the overload meant.
template <class... Params>
Command
command(std::string name, std::type_identity_t<void (ISCBBuilder::*)(Params...)> method,
        std::vector<std::tuple<std::decay_t<Params>...>> calls,
        std::array<std::type_identity_t<void (*)(Bytes&, Params...)>, kLanguages> variants) {
    // The closure copies method and calls, since both are parameters that end with this function
    // while the row lives on in kCommands. The encoders stay empty until the loop below fills
    // them.
    Command row{std::move(name), [=](ISCBBuilder& builder) {
                    for (const auto& arguments : calls) {
                        // Unpacks one tuple into one call. The lists {{1}, {0}} of appendFontStyle
                        // give two calls on the same builder, with 1 and then 0, and {{}} gives
                        // one call without arguments. An empty list would make no call on either
                        // side, and the row would pass without testing anything.
                        std::apply([&](const auto&... a) { (builder.*method)(a...); }, arguments);
                    }
                }};
    // A row must supply all six functions. std::array accepts fewer initialisers and fills the
    // rest with null pointers, which would be wrapped here and called by the tests.
    for (size_t language = 0; language < row.encoders.size(); ++language) {
        // The function pointer and the argument lists are captured by value because the parameters
        // they come from are gone when the test runs. The buffer comes in by reference, so the
        // encoder adds to what the caller has already put there.
        row.encoders[language] = [calls, variant = variants[language]](Bytes& commands) {
            for (const auto& arguments : calls) {
                // Uses the same lists in the same order as the operation, so a difference in the
                // result comes from the builder's choice of encoder or from bytes it adds or
                // leaves out itself.
                std::apply([&](const auto&... a) { variant(commands, a...); }, arguments);
            }
        };
    }
    // The row owns all it needs by now, so it can be copied freely into the table and into the
    // test parameters.
    return row;
}

// Used by the beginPageMode row and by the page-mode flag test. It has to stand before kCommands,
// because that row copies the rectangle into its argument tuple while the table is being built.
const SCBRect kArea = {0, 0, 576, 400};

// Columns: OnyxPRNT, OnyxLine, OnyxGraphic, OnyxDotImpact, EscPos, EscPosMobile.
const Command kCommands[] = {
    command<>("beginDocument", &ISCBBuilder::beginDocument, {{}},
              {SCBBeginDocument::appendOnyx, SCBBeginDocument::appendOnyx,
               SCBBeginDocument::appendOnyxGraphic, SCBBeginDocument::appendOnyx,
               SCBBeginDocument::appendEscPos, SCBBeginDocument::appendEscPosMobile}),
    command<>("endDocument", &ISCBBuilder::endDocument, {{}},
              {SCBEndDocument::appendOnyx, SCBEndDocument::appendOnyx,
               SCBEndDocument::appendOnyxGraphic, SCBEndDocument::appendOnyx,
               SCBEndDocument::appendEscPos, SCBEndDocument::appendEscPos}),
    command<uint64_t>("appendInitialization", &ISCBBuilder::appendInitialization, {{0}},
                      {SCBInitialization::appendOnyx, SCBInitialization::appendOnyx,
                       SCBInitialization::appendOnyxGraphic, SCBInitialization::appendOnyx,
                       SCBInitialization::appendEscPos, SCBInitialization::appendEscPosMobile}),
    command<uint64_t>("appendFontStyle", &ISCBBuilder::appendFontStyle, {{1}, {0}},
                      {SCBFontStyle::appendOnyx, SCBFontStyle::appendOnyx,
                       SCBFontStyle::appendOnyxGraphic, SCBFontStyle::appendOnyxDotImpact,
                       SCBFontStyle::appendEscPos, SCBFontStyle::appendEscPosMobile}),
    command<uint64_t>("appendCodePage", &ISCBBuilder::appendCodePage, {{42}, {1}},
                      {SCBCodePage::appendOnyx, SCBCodePage::appendOnyx,
                       SCBCodePage::appendOnyxGraphic, SCBCodePage::appendOnyxDotImpact,
                       SCBCodePage::appendEscPos, SCBCodePage::appendEscPosMobile}),
    command<uint64_t>("appendInternational", &ISCBBuilder::appendInternational, {{15}},
                      {SCBInternational::appendOnyx, SCBInternational::appendOnyx,
                       SCBInternational::appendOnyxGraphic, SCBInternational::appendOnyx,
                       SCBInternational::appendEscPos, SCBInternational::appendEscPosMobile}),
    command<>("appendLineFeed", &ISCBBuilder::appendLineFeed, {{}},
              {SCBLineFeed::appendOnyx, SCBLineFeed::appendOnyx, SCBLineFeed::appendOnyxGraphic,
               SCBLineFeed::appendOnyx, SCBLineFeed::appendEscPos, SCBLineFeed::appendEscPos}),
    command<int64_t>("appendLineFeedLines", &ISCBBuilder::appendLineFeed, {{3}},
                     {SCBLineFeed::appendOnyx, SCBLineFeed::appendOnyx,
                      SCBLineFeed::appendOnyxGraphic, SCBLineFeed::appendOnyx,
                      SCBLineFeed::appendEscPos, SCBLineFeed::appendEscPos}),
    command<int64_t>("appendUnitFeed", &ISCBBuilder::appendUnitFeed, {{24}},
                     {SCBUnitFeed::appendOnyx, SCBUnitFeed::appendOnyx,
                      SCBUnitFeed::appendOnyxGraphic, SCBUnitFeed::appendOnyx,
                      SCBUnitFeed::appendEscPos, SCBUnitFeed::appendEscPosMobile}),
    command<int64_t>("appendCharacterSpace", &ISCBBuilder::appendCharacterSpace, {{3}},
                     {SCBCharacterSpace::appendOnyx, SCBCharacterSpace::appendOnyx,
                      SCBCharacterSpace::appendOnyxGraphic, SCBCharacterSpace::appendOnyxDotImpact,
                      SCBCharacterSpace::appendEscPos, SCBCharacterSpace::appendEscPos}),
    command<int64_t>("appendLineSpace", &ISCBBuilder::appendLineSpace, {{30}},
                     {SCBLineSpace::appendOnyx, SCBLineSpace::appendOnyx,
                      SCBLineSpace::appendOnyxGraphic, SCBLineSpace::appendOnyxDotImpact,
                      SCBLineSpace::appendEscPos, SCBLineSpace::appendEscPosMobile}),
    command<bool>("appendEmphasis", &ISCBBuilder::appendEmphasis, {{true}},
                  {SCBEmphasis::appendOnyx, SCBEmphasis::appendOnyx, SCBEmphasis::appendOnyxGraphic,
                   SCBEmphasis::appendOnyx, SCBEmphasis::appendEscPos, SCBEmphasis::appendEscPos}),
    command<bool>("appendInvert", &ISCBBuilder::appendInvert, {{true}},
                  {SCBInvert::appendOnyx, SCBInvert::appendOnyx, SCBInvert::appendOnyxGraphic,
                   SCBInvert::appendOnyx, SCBInvert::appendEscPos, SCBInvert::appendEscPos}),
    command<int64_t, int64_t>("appendMultiple", &ISCBBuilder::appendMultiple, {{3, 2}},
                              {SCBMultiple::appendOnyx, SCBMultiple::appendOnyx,
                               SCBMultiple::appendOnyxGraphic, SCBMultiple::appendOnyxDotImpact,
                               SCBMultiple::appendEscPos, SCBMultiple::appendEscPos}),
    command<bool>("appendUnderLine", &ISCBBuilder::appendUnderLine, {{true}},
                  {SCBUnderLine::appendOnyx, SCBUnderLine::appendOnyx,
                   SCBUnderLine::appendOnyxGraphic, SCBUnderLine::appendOnyx,
                   SCBUnderLine::appendEscPos, SCBUnderLine::appendEscPosMobile}),
    command<uint64_t, int64_t>("appendLogo", &ISCBBuilder::appendLogo, {{1, 120}},
                               {SCBLogo::appendOnyxPRNT, SCBLogo::appendOnyx,
                                SCBLogo::appendOnyxGraphic, SCBLogo::appendOnyx,
                                SCBLogo::appendEscPos, SCBLogo::appendEscPosMobile}),
    command<int64_t>("appendAbsolutePosition", &ISCBBuilder::appendAbsolutePosition, {{300}},
                     {SCBAbsolutePosition::appendOnyx, SCBAbsolutePosition::appendOnyx,
                      SCBAbsolutePosition::appendOnyxGraphic, SCBAbsolutePosition::appendOnyx,
                      SCBAbsolutePosition::appendEscPos, SCBAbsolutePosition::appendEscPos}),
    command<int64_t>("appendAlignment", &ISCBBuilder::appendAlignment, {{1}},
                     {SCBAlignment::appendOnyx, SCBAlignment::appendOnyx,
                      SCBAlignment::appendOnyxGraphic, SCBAlignment::appendOnyx,
                      SCBAlignment::appendEscPos, SCBAlignment::appendEscPos}),
    command<const std::vector<int64_t>&>(
        "appendHorizontalTabPosition", &ISCBBuilder::appendHorizontalTabPosition, {{{8, 16}}},
        {SCBHorizontalTabPosition::appendOnyx, SCBHorizontalTabPosition::appendOnyx,
         SCBHorizontalTabPosition::appendOnyxGraphic, SCBHorizontalTabPosition::appendOnyxDotImpact,
         SCBHorizontalTabPosition::appendEscPos, SCBHorizontalTabPosition::appendEscPosMobile}),
    command<int64_t>("appendCutPaper", &ISCBBuilder::appendCutPaper, {{3}},
                     {SCBCutPaper::appendOnyx, SCBCutPaper::appendOnyx,
                      SCBCutPaper::appendOnyxGraphic, SCBCutPaper::appendOnyx,
                      SCBCutPaper::appendEscPos, SCBCutPaper::appendEscPosMobile}),
    command<int64_t, int64_t>("appendPeripheral", &ISCBBuilder::appendPeripheral, {{1, 200}},
                              {SCBPeripheral::appendOnyx, SCBPeripheral::appendOnyx,
                               SCBPeripheral::appendOnyx, SCBPeripheral::appendOnyx,
                               SCBPeripheral::appendEscPos, SCBPeripheral::appendEscPosMobile}),
    command<int64_t, int64_t>("appendSound", &ISCBBuilder::appendSound, {{1, 2}},
                              {SCBSound::appendOnyx, SCBSound::appendOnyx, SCBSound::appendOnyx,
                               SCBSound::appendOnyx, SCBSound::appendEscPos,
                               SCBSound::appendEscPosMobile}),
    command<int64_t>("appendBlackMark", &ISCBBuilder::appendBlackMark, {{1}},
                     {SCBBlackMark::appendOnyxPRNT, SCBBlackMark::appendOnyx,
                      SCBBlackMark::appendOnyxGraphic, SCBBlackMark::appendOnyx,
                      SCBBlackMark::appendEscPos, SCBBlackMark::appendEscPosMobile}),
    command<const SCBRect&, int64_t>(
        "beginPageMode", &ISCBBuilder::beginPageMode, {{kArea, 1}},
        {SCBBeginPageMode::appendOnyx, SCBBeginPageMode::appendOnyx,
         SCBBeginPageMode::appendOnyxGraphic, SCBBeginPageMode::appendOnyxDotImpact,
         SCBBeginPageMode::appendEscPos, SCBBeginPageMode::appendEscPos}),
    command<>("endPageMode", &ISCBBuilder::endPageMode, {{}},
              {SCBEndPageMode::appendOnyx, SCBEndPageMode::appendOnyx,
               SCBEndPageMode::appendOnyxGraphic, SCBEndPageMode::appendOnyxDotImpact,
               SCBEndPageMode::appendEscPos, SCBEndPageMode::appendEscPos}),
    command<int64_t>("appendPageModeVerticalAbsolutePosition",
                     &ISCBBuilder::appendPageModeVerticalAbsolutePosition, {{300}},
                     {SCBPageModeVerticalAbsolutePosition::appendOnyx,
                      SCBPageModeVerticalAbsolutePosition::appendOnyx,
                      SCBPageModeVerticalAbsolutePosition::appendOnyxGraphic,
                      SCBPageModeVerticalAbsolutePosition::appendOnyxDotImpact,
                      SCBPageModeVerticalAbsolutePosition::appendEscPos,
                      SCBPageModeVerticalAbsolutePosition::appendEscPos}),
    command<int64_t>("appendPageModeRotation", &ISCBBuilder::appendPageModeRotation, {{1}},
                     {SCBPageModeRotation::appendOnyx, SCBPageModeRotation::appendOnyx,
                      SCBPageModeRotation::appendOnyxGraphic,
                      SCBPageModeRotation::appendOnyxDotImpact, SCBPageModeRotation::appendEscPos,
                      SCBPageModeRotation::appendEscPos}),
};

// Links the emulation that selects a builder to the language column that builder must follow. The
// two are kept apart because they do not match one to one: seven emulations share six languages.
struct Emulation {
    // Forms the first half of the generated test name, under the same rules as Command::name.
    std::string name;
    PortavoExtEmulation emulation;
    // Index into Command::encoders. kLanguages is only the number of columns and would read past
    // the array.
    Language language;
};

// An emulation that speaks a listed language needs only a line here. A new language also needs an
// enum value before kLanguages and one more function in each row of kCommands, in the matching
// place.
const Emulation kEmulations[] = {
    {"OnyxPRNT", PortavoExtEmulationOnyxPRNT, OnyxPRNT},
    // OnyxPRNTL speaks OnyxPRNT in every command; only the raster form of images differs.
    {"OnyxPRNTL", PortavoExtEmulationOnyxPRNTL, OnyxPRNT},
    {"OnyxLine", PortavoExtEmulationOnyxLine, OnyxLine},
    {"OnyxGraphic", PortavoExtEmulationOnyxGraphic, OnyxGraphic},
    {"OnyxDotImpact", PortavoExtEmulationOnyxDotImpact, OnyxDotImpact},
    {"EscPos", PortavoExtEmulationEscPos, EscPos},
    {"EscPosMobile", PortavoExtEmulationEscPosMobile, EscPosMobile},
};

// Serves the reports of the table suite, where GoogleTest prints a tuple parameter element by
// element.
void PrintTo(const Emulation& emulation, std::ostream* out) {
    *out << emulation.name;
}

using BuilderRow = std::tuple<Emulation, Command>;

// Only carries the parameter type; the builder is made in the test body, so there is nothing to
// set up or tear down.
class BuilderTable : public ::testing::TestWithParam<BuilderRow> {};

// Runs an operation through the builder and its encoder directly, then compares the two buffers.
// For OnyxGraphic and appendSound, the builder gets appendSound(1, 2) and must end up with the
// bytes of SCBSound::appendOnyx for 1 and 2.
TEST_P(BuilderTable, HandsTheOperationToItsLanguagesEncoder) {
    const auto& [emulation, command] = GetParam();
    auto builder = builderFor(emulation.emulation);
    // A byte placed first reveals a method that clears or replaces the buffer instead of
    // appending, because the expected buffer starts with the same EE. Raw data suits this, as it
    // passes through even in OnyxGraphic, which the OnyxGraphicKeepsRawBytes job shows.
    builder->appendRawData({0xEE});
    command.operation(*builder);
    Bytes expected = {0xEE};
    // The column comes from the emulation's language, not from its position in kEmulations, so
    // OnyxPRNTL is held to the OnyxPRNT encoders.
    command.encoders[emulation.language](expected);
    // Comparing hex text rather than byte buffers makes a failure show both sequences in the form
    // used by the job table.
    EXPECT_EQ(hexString(builder->commands()), hexString(expected));
}

// Combine forms the full cross product, so 27 operations and 7 emulations make 189 separately
// named tests.
INSTANTIATE_TEST_SUITE_P(Commands, BuilderTable,
                         ::testing::Combine(::testing::ValuesIn(kEmulations),
                                            ::testing::ValuesIn(kCommands)),
                         [](const ::testing::TestParamInfo<BuilderRow>& info) {
                             // Gives names such as OnyxLine_appendCutPaper, so a single pair can
                             // be picked with a test filter. GoogleTest refuses duplicate names
                             // and names with spaces or punctuation.
                             return std::get<0>(info.param).name + "_" +
                                    std::get<1>(info.param).name;
                         });

// A whole job per emulation, byte for byte.
struct JobCase {
    // Used unchanged as the test name, so it must be unique within kJobs and a valid identifier
    // part.
    std::string name;
    PortavoExtEmulation emulation;
    // Takes the interface, so one job can serve several emulations: drawerJob runs on all seven
    // with different expected bytes.
    std::function<void(ISCBBuilder&)> job;
    // The complete output as hex text, from the first byte the job appends to the last.
    std::string expected;
};

void PrintTo(const JobCase& row, std::ostream* out) {
    *out << row.name;
}

// Holds no state of its own; it exists to give the suite its name and parameter type.
class BuilderJob : public ::testing::TestWithParam<JobCase> {};

// Unlike the table test, this puts no marker byte in front, so the expected text is everything the
// builder holds after the job.
TEST_P(BuilderJob, AppendsTheLanguagesBytes) {
    auto builder = builderFor(GetParam().emulation);
    GetParam().job(*builder);
    // The expected text is parsed and formatted again, so both sides have the same layout and only
    // a difference in bytes can fail the test.
    EXPECT_EQ(hexString(builder->commands()), hexString(bytesFromHex(GetParam().expected)));
}

// A plain function that kJobs can name in several rows, isolating the opening bytes of each
// language.
void beginDocument(ISCBBuilder& b) {
    b.beginDocument();
}

// Set against the begin-only rows, this shows what endDocument adds: nothing for OnyxPRNT, where
// the bytes stay 1B 40, and 1B 2A 72 42 for OnyxGraphic.
void documentOnly(ISCBBuilder& b) {
    b.beginDocument();
    b.endDocument();
}

// The drawer pulse as the app sends it.
void drawerJob(ISCBBuilder& b) {
    b.beginDocument();
    // Leaves out the second argument that the table row passes, so the expected bytes also pin
    // what is filled in for it. For OnyxPRNT the pulse is 1B 07 14 14 07 after the opening 1B 40.
    // EscPosMobile adds nothing for it: its expected bytes equal those of EscPosMobileBegin.
    b.appendPeripheral(0);
    b.endDocument();
}

// Differs from drawerJob only in the argument 1. For OnyxPRNT that changes just the last byte,
// from 07 to 1A, which proves that the argument reaches the command.
void drawer2Job(ISCBBuilder& b) {
    b.beginDocument();
    b.appendPeripheral(1);
    b.endDocument();
}

// Runs without a document around it, so the expected bytes belong to the cut alone. OnyxPRNT,
// OnyxDotImpact and EscPos put one 0A before the cut command and EscPosMobile puts four, while
// OnyxGraphic uses its own sequence without any.
void cutJob(ISCBBuilder& b) {
    b.appendCutPaper(SCBCutPaperActionPartialCutWithFeed);
}

// Passes only the first argument, so the rows using it also pin the values filled in for the rest,
// which the table row, with its explicit 1 and 2, does not.
void buzzerJob(ISCBBuilder& b) {
    b.appendSound(0);
}

// Shared by three rows, two of which append to it. It must be defined above kJobs, because those
// concatenations read it while the array is being initialised.
const std::string kGraphicBegin = "1B 2A 72 41 1B 2A 72 50 30 00 1B 2A 72 45 31 00";
// The EscPosMobile opening in kJobs is the same sequence without 1D 50 B4 B4, so a mix-up of the
// two builders shows in the begin rows.
const std::string kEscPosBegin = "1B 40 1D 50 B4 B4 1C 43 31";
// Expected from EscPos too, not only from the Onyx emulations: for sound 0 its builder must send
// exactly these bytes.
const std::string kOnyxBuzzer = "1B 1D 19 11 31 0A 0A 1B 1D 19 12 31 01 00";

// These bytes are written out rather than taken from the encoders, so an intended change to an
// encoder must be made here as well. The rows are a selection and do not cover each job for each
// emulation.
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
         // A count of 0 must add no bytes, and the same holds for the unit feed after it: the
         // expected text contains only the command of the third call.
         b.appendLineFeed(0);
         b.appendUnitFeed(0);
         // The count is capped at 127 for this language, so 200 goes out as 1B 61 7F and not as
         // its own value C8.
         b.appendLineFeed(200);
     },
     "1B 61 7F"},
    {"OnyxPRNTBlackMark", PortavoExtEmulationOnyxPRNT,
     [](ISCBBuilder& b) {
         // All four types go into one builder, so the expected text covers their joined output and
         // a failure does not tell which type caused it.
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
         // Gives the first three expected bytes, 1B 74 13. Each later call in this job adds its
         // own run after them, so the row checks order as well as content.
         b.appendCodePage(SCBCodePageTypeCP858);
         // The text is wrapped: 1B 61 32 sets the right alignment, 54 6F 74 61 6C is Total, and 1B
         // 61 30 changes the alignment back so that it does not carry over to the text that
         // follows.
         b.appendDataWithAlignment(platform::bytesOf("Total"), SCBAlignmentPositionRight);
         // Emphasis is wrapped in the same way: 1B 45 01 turns it on, 39 2E 39 39 is 9.99, and 1B
         // 45 00 turns it off again.
         b.appendDataWithEmphasis(platform::bytesOf("9.99"));
         b.appendLineFeed();
     },
     "1B 74 13 1B 61 32 54 6F 74 61 6C 1B 61 30 1B 45 01 39 2E 39 39 1B 45 00 0A"},
    {"OnyxGraphicDropsText", PortavoExtEmulationOnyxGraphic,
     [](ISCBBuilder& b) {
         // An array of characters instead of a string literal, so that sizeof gives 3; a literal
         // would also count its terminating zero.
         const uint8_t text[] = {'a', 'b', 'c'};
         // These six calls are the ordinary text methods, whose Raw counterparts are tested in the
         // next row. They share one buffer, so the expected value applies to all of them together.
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
         // The three calls use consecutive letters, so a lost, repeated or reordered piece is easy
         // to see: 61 62 63, then 64 65, then 66.
         b.appendRawData(platform::bytesOf("abc"));
         b.appendRawBytes(text, sizeof text);
         b.appendRawByte('f');
     },
     "61 62 63 64 65 66"},
};
// Each job is bound to one emulation in its row, so the rows are listed as they are and not
// combined with kEmulations.
INSTANTIATE_TEST_SUITE_P(Jobs, BuilderJob, ::testing::ValuesIn(kJobs),
                         [](const auto& info) { return info.param.name; });

// The page-mode flag of the builders whose images change form inside page mode.
template <class Builder> class PageModeFlag : public ::testing::Test {};
using PageModeBuilders = ::testing::Types<OnyxPRNTBuilderImpl, OnyxPRNTLBuilderImpl,
                                          EscPosBuilderImpl, EscPosMobileBuilderImpl>;
// Repeats each TYPED_TEST of this suite for the four listed classes, with TypeParam naming the
// current one. The registration has to come before the tests that use it.
TYPED_TEST_SUITE(PageModeFlag, PageModeBuilders);

// Takes one builder through a fixed sequence in which each step relies on the flag left by the one
// before, so steps cannot be moved on their own.
TYPED_TEST(PageModeFlag, FollowsPageModeAndIsClearedByDocumentAndInitialisation) {
    // Built directly rather than through builderFor, so the flag is read on the concrete class; a
    // new builder must start outside page mode.
    TypeParam builder;
    EXPECT_FALSE(builder.pageMode());
    builder.beginPageMode(kArea, 0);
    EXPECT_TRUE(builder.pageMode());
    // Ordinary commands must leave the flag alone; a line feed and a cut stand for them here.
    builder.appendLineFeed();
    builder.appendCutPaper(0);
    EXPECT_TRUE(builder.pageMode());
    builder.endPageMode();
    EXPECT_FALSE(builder.pageMode());
    // Page mode is entered again because endPageMode has just cleared the flag; otherwise the
    // check after beginDocument would pass even if that call left the flag untouched.
    builder.beginPageMode(kArea, 0);
    builder.beginDocument();
    EXPECT_FALSE(builder.pageMode());
    // Entered once more for the same reason, this time so that only appendInitialization can
    // account for the cleared flag.
    builder.beginPageMode(kArea, 0);
    builder.appendInitialization(0);
    EXPECT_FALSE(builder.pageMode());
    // The flag is false at this point, so the final check can succeed only through the setter,
    // without any beginPageMode call.
    builder.setPageMode(true);
    EXPECT_TRUE(builder.pageMode());
}

} // namespace
