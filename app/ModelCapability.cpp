/*
 * Keeps the printer models in one static table with two parts: rows keyed by model, and a list
 * that sets the order. Lookups by model or by a found printer's name read the rows, while the
 * order and the count come from the list. A new model therefore has to be entered in both parts.
 */
#include "app/ModelCapability.h"

#include <map>

struct ModelCapability::Table {
    std::map<ModelIndex, ModelCapabilityRow> rows;
    // Kept apart because the map sorts by enum value: sp700 is 19 there but stands seventh here.
    std::vector<ModelIndex> order;
};

namespace {

using M = ModelIndex;

// Lets each table entry be written on a line or two; the strings and prefixes are moved into the
// row, not copied again.
ModelCapabilityRow row(std::string title, int emulation, bool asks, std::string settings,
                       std::vector<std::string> prefixes) {
    return {std::move(title), emulation, asks, std::move(settings), std::move(prefixes)};
}

} // namespace

// The function-local static is built on the first call, and C++ makes that safe even when several
// threads call at once. Callers share this one table by reference.
const ModelCapability::Table& ModelCapability::buildModelCapabilityTable() {
    static const Table table{
        {
            {M::mpop, row("mPOP", 1, false, "", {"POP10"})},
            {M::fvp10, row("FVP10", 2, true, "", {"FVP10 (STR_T-001)"})},
            {M::tsp100, row("TSP100", 3, true, "", {"TSP113", "TSP143"})},
            {M::tsp650II,
             row("TSP650II", 2, true, "",
                 {"TSP654II (STR_T-001)", "TSP654 (STR_T-001)", "TSP651 (STR_T-001)"})},
            {M::tsp700II,
             row("TSP700II", 2, true, "", {"TSP743II (STR_T-001)", "TSP743 (STR_T-001)"})},
            {M::tsp800II,
             row("TSP800II", 2, true, "", {"TSP847II (STR_T-001)", "TSP847 (STR_T-001)"})},
            {M::sm_S210I, row("SM-S210i", 5, false, "mini", {"SM-S210i"})},
            {M::sm_S220I, row("SM-S220i", 5, false, "mini", {"SM-S220i"})},
            {M::sm_S230I, row("SM-S230i", 5, false, "mini", {"SM-S230i"})},
            {M::sm_T300I, row("SM-T300i", 5, false, "mini", {"SM-T300i"})},
            {M::sm_T400I, row("SM-T400i", 5, false, "mini", {"SM-T400i"})},
            {M::bsc10, row("BSC10", 4, true, "escpos", {"BSC10"})},
            {M::sm_S210I_OnyxPRNT,
             row("SM-S210i OnyxPRNT", 1, false, "Portable", {"SM-S210i OnyxPRNT"})},
            {M::sm_S220I_OnyxPRNT,
             row("SM-S220i OnyxPRNT", 1, false, "Portable", {"SM-S220i OnyxPRNT"})},
            {M::sm_S230I_OnyxPRNT,
             row("SM-S230i OnyxPRNT", 1, false, "Portable", {"SM-S230i OnyxPRNT"})},
            {M::sm_T300I_OnyxPRNT,
             row("SM-T300i OnyxPRNT", 1, false, "Portable", {"SM-T300i OnyxPRNT"})},
            {M::sm_T400I_OnyxPRNT,
             row("SM-T400i OnyxPRNT", 1, false, "Portable", {"SM-T400i OnyxPRNT"})},
            {M::sm_L200, row("SM-L200", 1, false, "Portable", {"SM-L200"})},
            {M::sp700,
             row("SP700", 6, true, "",
                 {"SP712 (STR-001)", "SP717 (STR-001)", "SP742 (STR-001)", "SP747 (STR-001)"})},
            {M::sm_L300, row("SM-L300", 7, false, "Portable", {"SM-L300"})},
        },
        {M::mpop,
         M::fvp10,
         M::tsp100,
         M::tsp650II,
         M::tsp700II,
         M::tsp800II,
         M::sp700,
         M::sm_S210I,
         M::sm_S220I,
         M::sm_S230I,
         M::sm_T300I,
         M::sm_T400I,
         M::sm_L200,
         M::sm_L300,
         M::bsc10,
         M::sm_S210I_OnyxPRNT,
         M::sm_S220I_OnyxPRNT,
         M::sm_S230I_OnyxPRNT,
         M::sm_T300I_OnyxPRNT,
         M::sm_T400I_OnyxPRNT},
    };
    return table;
}

// Counts the ordered list, so a model present only in the map would not be counted.
int ModelCapability::modelIndexCount() {
    return static_cast<int>(modelIndexOrder().size());
}

const std::vector<ModelIndex>& ModelCapability::modelIndexOrder() {
    return buildModelCapabilityTable().order;
}

// The pointer leads into the static table, so the caller must not delete it. A model without a
// row, such as none, gives nullptr.
const ModelCapabilityRow* ModelCapability::capabilityRow(ModelIndex model) {
    const auto& rows = buildModelCapabilityTable().rows;
    auto it = rows.find(model);
    return it == rows.end() ? nullptr : &it->second;
}

// The comparison is case-sensitive and anchored at the start of the name. "SM-S210i OnyxPRNT"
// matches both the 8-character prefix "SM-S210i" and the 17-character one of the OnyxPRNT row; the
// longer wins, whichever row is visited first.
ModelIndex ModelCapability::modelIndexForModelName(const std::string& modelName) {
    ModelIndex best = ModelIndex::none;
    size_t bestLength = 0;
    for (const auto& [model, capability] : buildModelCapabilityTable().rows) {
        for (const auto& prefix : capability.modelNamePrefixes) {
            // Calling rfind with position 0 tests the start of the name without searching further.
            // The length must be strictly greater, so an empty prefix could never win.
            if (modelName.rfind(prefix, 0) == 0 && prefix.size() > bestLength) {
                best = model;
                bestLength = prefix.size();
            }
        }
    }
    return best;
}
