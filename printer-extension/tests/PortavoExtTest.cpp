/*
 * Checks that the command builder factory maps each emulation number to the right class, that
 * builders share no state, and that the description text is exact. The mapping is a table of
 * numbers and expected types, run as one parameterised test per row, and it includes numbers
 * outside the known range.
 */
#include "printer-extension/PortavoExt.h"
#include "printer-extension/EscPosBuilderImpl.h"
#include "printer-extension/EscPosMobileBuilderImpl.h"
#include "printer-extension/OnyxDotImpactBuilderImpl.h"
#include "printer-extension/OnyxGraphicBuilderImpl.h"
#include "printer-extension/OnyxLineBuilderImpl.h"
#include "printer-extension/OnyxPRNTBuilderImpl.h"
#include "printer-extension/OnyxPRNTLBuilderImpl.h"

#include <gtest/gtest.h>
#include <typeindex>

namespace {

// The emulation is a plain int64_t so that rows can hold numbers outside the enumeration.
// std::type_index is used because std::type_info itself cannot be copied into a table.
struct FactoryCase {
    int64_t emulation;
    std::type_index builderClass;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// FactoryCase; without it, failures would show the row as raw bytes.
void PrintTo(const FactoryCase& row, std::ostream* out) {
    *out << row.emulation;
}

class CreateCommandBuilder : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(CreateCommandBuilder, GivesTheEmulationsBuilderWithEmptyCommands) {
    const auto builder =
        PortavoExt::createCommandBuilder(static_cast<PortavoExtEmulation>(GetParam().emulation));
    // Has to abort the test, because the next line dereferences the pointer.
    ASSERT_NE(builder, nullptr);
    const ISCBBuilder& made = *builder;
    EXPECT_EQ(std::type_index(typeid(made)), GetParam().builderClass);
    EXPECT_TRUE(builder->commands().empty());
}

// Numbers 2 to 7 each have their own class; the rest, including both ends of the int64_t range,
// must fall back to OnyxPRNTBuilderImpl.
INSTANTIATE_TEST_SUITE_P(PortavoExt, CreateCommandBuilder,
                         ::testing::Values(FactoryCase{-1, typeid(OnyxPRNTBuilderImpl)},
                                           FactoryCase{0, typeid(OnyxPRNTBuilderImpl)},
                                           FactoryCase{1, typeid(OnyxPRNTBuilderImpl)},
                                           FactoryCase{2, typeid(OnyxLineBuilderImpl)},
                                           FactoryCase{3, typeid(OnyxGraphicBuilderImpl)},
                                           FactoryCase{4, typeid(EscPosBuilderImpl)},
                                           FactoryCase{5, typeid(EscPosMobileBuilderImpl)},
                                           FactoryCase{6, typeid(OnyxDotImpactBuilderImpl)},
                                           FactoryCase{7, typeid(OnyxPRNTLBuilderImpl)},
                                           FactoryCase{8, typeid(OnyxPRNTBuilderImpl)},
                                           FactoryCase{INT64_MIN, typeid(OnyxPRNTBuilderImpl)},
                                           FactoryCase{INT64_MAX, typeid(OnyxPRNTBuilderImpl)}),
                         [](const auto& info) {
                             // Test names may not contain a minus sign. Adding 1 before negating
                             // avoids overflow for INT64_MIN, whose positive counterpart does not
                             // fit; -1 becomes emulationMinus0Minus1.
                             const auto value = info.param.emulation;
                             return value < 0
                                        ? "emulationMinus" + std::to_string(-(value + 1)) + "Minus1"
                                        : "emulation" + std::to_string(value);
                         });

TEST(PortavoExt, EachCallGivesAnIndependentBuilder) {
    const auto first = PortavoExt::createCommandBuilder(PortavoExtEmulationEscPos);
    const auto second = PortavoExt::createCommandBuilder(PortavoExtEmulationEscPos);
    ASSERT_NE(first, second);
    // Writes to the first builder only; any bytes in the second would reveal shared state.
    first->beginDocument();
    EXPECT_FALSE(first->commands().empty());
    EXPECT_TRUE(second->commands().empty());
}

// The version is part of the literal, so a version change must update this test as well.
TEST(PortavoExt, DescriptionNamesThePackageAndItsVersion) {
    EXPECT_EQ(PortavoExt::description(), "Portavo_Extension version 1.8.0");
}

} // namespace
