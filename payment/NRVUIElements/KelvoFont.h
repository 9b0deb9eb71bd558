#pragma once

#include "platform/ui/Font.h"

namespace payment {

inline constexpr double KLVFontSizeExtraLarge = 22;
inline constexpr double KLVFontSizeLarge = 20;
inline constexpr double KLVFontSizeDefault = 18;
inline constexpr double KLVFontSizeSmall = 16;
inline constexpr double KLVFontSizeSmaller = 14;

// The package's font roles: the system face at fixed weights. The "bold" roles are regular and
// semibold on purpose; the platform's bold is never used.
struct KelvoFont {
    static platform::ui::Font kelvoFontOfSize(double size);
    static platform::ui::Font kelvoBoldFontOfSize(double size);
    static platform::ui::Font kelvoButtonFontOfSize(double size);
    static platform::ui::Font kelvoButtonBoldFontOfSize(double size);
    static platform::ui::Font kelvoIconicFontOfSize(double size);
    static platform::ui::Font kelvoStampFont();
    static platform::ui::Font kelvoSignatureHintFont();
};

} // namespace payment
