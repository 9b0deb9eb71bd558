/*
 * Compares a fresh harvest with the stored table, cluster by cluster. Harvest faults are reported
 * without ending the test, so the comparison still runs and shows which clusters are affected.
 */
#include "tools/pdf417-patterns/Pdf417Harvest.h"

#include <gtest/gtest.h>

namespace {

// The committed table is what a fresh reading of the writer's symbols gives.
TEST(Pdf417Harvest, FreshReadingEqualsTheTable) {
    HarvestedPdf417Patterns harvested = harvestPdf417Patterns();
    for (const std::string& fault : harvested.faults) {
        ADD_FAILURE() << fault;
    }
    for (int cluster = 0; cluster < kPdf417Clusters; ++cluster) {
        // Differences are counted and reported once per cluster, as a shifted table would
        // otherwise give a failure for almost every value.
        int differing = 0;
        for (int value = 0; value < kPdf417CodewordValues; ++value) {
            differing +=
                harvested.patterns[static_cast<size_t>(cluster)][static_cast<size_t>(value)] !=
                kPdf417Patterns[cluster][value];
        }
        EXPECT_EQ(differing, 0) << "cluster " << cluster;
    }
}

} // namespace
