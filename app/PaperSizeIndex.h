#pragma once

#include <optional>

// Paper width selection; the raw value is the printable width in dots.
enum class PaperSizeIndex : int {
    twoInch = 384,
    threeInch = 576,
    fourInch = 832,
    escPosThreeInch = 512,
    dotImpactThreeInch = 210,
};

inline std::optional<PaperSizeIndex> paperSizeIndexFromRaw(int raw) {
    switch (raw) {
    case 384:
    case 576:
    case 832:
    case 512:
    case 210:
        return static_cast<PaperSizeIndex>(raw);
    default:
        return std::nullopt;
    }
}
