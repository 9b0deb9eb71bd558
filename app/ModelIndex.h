#pragma once

#include <optional>

// The printer models the app knows; `none` is a model it does not recognise.
enum class ModelIndex : int {
    none = 0,
    mpop = 1,
    fvp10 = 2,
    tsp100 = 3,
    tsp650II = 4,
    tsp700II = 5,
    tsp800II = 6,
    sm_S210I = 7,
    sm_S220I = 8,
    sm_S230I = 9,
    sm_T300I = 10,
    sm_T400I = 11,
    bsc10 = 12,
    sm_S210I_OnyxPRNT = 13,
    sm_S220I_OnyxPRNT = 14,
    sm_S230I_OnyxPRNT = 15,
    sm_T300I_OnyxPRNT = 16,
    sm_T400I_OnyxPRNT = 17,
    sm_L200 = 18,
    sp700 = 19,
    sm_L300 = 20,
};

inline std::optional<ModelIndex> modelIndexFromRaw(int raw) {
    if (raw < 0 || raw > 20) {
        return std::nullopt;
    }
    return static_cast<ModelIndex>(raw);
}
