/*
 * Numbers the receipt languages and checks raw numbers before they become one.
 */
#pragma once

#include <optional>

// Receipt language selection.
enum class LanguageIndex : int {
    english = 0,
    japanese = 1,
    french = 2,
    portuguese = 3,
    spanish = 4,
    german = 5,
    russian = 6,
    simplifiedChinese = 7,
    traditionalChinese = 8,
    cjkUnifiedIdeograph = 9,
};

// The bounds must follow the enumerators, which run without gaps: 9 converts, 10 gives nullopt.
inline std::optional<LanguageIndex> languageIndexFromRaw(int raw) {
    if (raw < 0 || raw > 9) {
        return std::nullopt;
    }
    return static_cast<LanguageIndex>(raw);
}
