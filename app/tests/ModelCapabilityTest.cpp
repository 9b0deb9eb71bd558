/*
 * Checks how a printer's reported name is turned into a model, and how that model leads to a row
 * of settings. The display order links the two, since it lists the models whose rows must exist.
 * The conversions from raw numbers to enum values are checked here as well.
 */
#include "app/ModelCapability.h"
#include "app/LanguageIndex.h"
#include "app/PaperSizeIndex.h"

#include <gtest/gtest.h>

TEST(ModelCapability, LongestPrefixDecidesTheModel) {
    struct Case {
        const char* name;
        ModelIndex model;
    };
    // "SM-T300i OnyxPRNT" also begins with the shorter "SM-T300i", so the longer prefix has to
    // win; "SM-S210i-x" has no longer match and falls back to the short one. Matching respects
    // case, so "pop10" finds nothing.
    const Case cases[] = {
        {"TSP143IIIBI GY (STR_T-001)", ModelIndex::tsp100},
        {"TSP654II (STR_T-001)", ModelIndex::tsp650II},
        {"TSP654 (STR_T-001)", ModelIndex::tsp650II},
        {"SM-T300i OnyxPRNT", ModelIndex::sm_T300I_OnyxPRNT},
        {"SM-T300i", ModelIndex::sm_T300I},
        {"SM-S210i OnyxPRNT-2", ModelIndex::sm_S210I_OnyxPRNT},
        {"SM-S210i-x", ModelIndex::sm_S210I},
        {"POP10 WHT", ModelIndex::mpop},
        {"SP747 (STR-001)", ModelIndex::sp700},
        {"SM-L300", ModelIndex::sm_L300},
        {"", ModelIndex::none},
        {"OtherMaker P80", ModelIndex::none},
        {"pop10", ModelIndex::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModelCapability::modelIndexForModelName(c.name), c.model) << c.name;
    }
}

TEST(ModelCapability, DisplayOrderAndRows) {
    EXPECT_EQ(ModelCapability::modelIndexCount(), 20);
    const auto& order = ModelCapability::modelIndexOrder();
    ASSERT_EQ(order.size(), 20u);
    EXPECT_EQ(order[0], ModelIndex::mpop);
    EXPECT_EQ(order[6], ModelIndex::sp700) << "position 7 counted from 1";
    EXPECT_EQ(order[14], ModelIndex::bsc10);
    EXPECT_EQ(order[19], ModelIndex::sm_T400I_OnyxPRNT);
    // A model added to the order without a row would give a null pointer here.
    for (ModelIndex model : order) {
        EXPECT_NE(ModelCapability::capabilityRow(model), nullptr);
    }
    // Callers get a null pointer for none and must test for it before reading a row.
    EXPECT_EQ(ModelCapability::capabilityRow(ModelIndex::none), nullptr);

    const auto* bsc = ModelCapability::capabilityRow(ModelIndex::bsc10);
    EXPECT_EQ(bsc->title, "BSC10");
    EXPECT_EQ(bsc->emulation, 4);
    EXPECT_TRUE(bsc->asksCashDrawerPolarity);
    EXPECT_EQ(bsc->portSettings, "escpos");
    const auto* l300 = ModelCapability::capabilityRow(ModelIndex::sm_L300);
    EXPECT_EQ(l300->emulation, 7);
    EXPECT_EQ(l300->portSettings, "Portable");
    EXPECT_FALSE(l300->asksCashDrawerPolarity);
}

// An unknown number gives an empty optional, not an enum value. Paper sizes have gaps: 210 and 512
// are valid but 500 between them is not, so a check of lowest and highest would not be enough.
TEST(Enums, RawValuesOutsideTheRangeYieldNone) {
    EXPECT_EQ(modelIndexFromRaw(19), ModelIndex::sp700);
    EXPECT_FALSE(modelIndexFromRaw(21).has_value());
    EXPECT_FALSE(modelIndexFromRaw(-1).has_value());
    EXPECT_EQ(languageIndexFromRaw(9), LanguageIndex::cjkUnifiedIdeograph);
    EXPECT_FALSE(languageIndexFromRaw(10).has_value());
    EXPECT_EQ(paperSizeIndexFromRaw(512), PaperSizeIndex::escPosThreeInch);
    EXPECT_EQ(paperSizeIndexFromRaw(210), PaperSizeIndex::dotImpactThreeInch);
    EXPECT_FALSE(paperSizeIndexFromRaw(500).has_value());
}
