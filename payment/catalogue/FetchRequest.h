#pragma once

#include "payment/catalogue/Predicate.h"

#include <cstddef>
#include <string>
#include <vector>

namespace payment::catalogue {

// How a sort key compares texts: plain by code units, or as the system's file lists do
// (case-insensitive, digits by numeric value, by the current collation).
enum class TextComparison { Plain, LocalizedStandard };

struct SortDescriptor {
    std::string key;
    bool ascending = true;
    TextComparison comparison = TextComparison::Plain;
};

struct FetchRequest {
    std::string entityName;
    PredicatePtr predicate;
    std::vector<SortDescriptor> sortDescriptors;
    // 0 means no limit.
    size_t fetchLimit = 0;
    bool includesSubentities = true;
};

} // namespace payment::catalogue
