#include "payment/NRVUIElements/KelvoFont.h"

namespace payment {

using platform::ui::Font;
using platform::ui::FontWeight;

Font KelvoFont::kelvoFontOfSize(double size) {
    return Font::system(size, FontWeight::Light);
}

Font KelvoFont::kelvoBoldFontOfSize(double size) {
    return Font::system(size, FontWeight::Regular);
}

Font KelvoFont::kelvoButtonFontOfSize(double size) {
    return kelvoFontOfSize(size);
}

Font KelvoFont::kelvoButtonBoldFontOfSize(double size) {
    return Font::system(size, FontWeight::Semibold);
}

Font KelvoFont::kelvoIconicFontOfSize(double size) {
    return Font::system(size, FontWeight::UltraLight);
}

Font KelvoFont::kelvoStampFont() {
    return Font::system(16, FontWeight::Black);
}

// The named face first; where it is not installed the system face's thinnest italic stands in
// (with the DejaVu set that is DejaVu Sans Oblique: slant is matched before weight).
Font KelvoFont::kelvoSignatureHintFont() {
    return Font("HelveticaNeue-UltraLightItalic,Sans", 48, FontWeight::UltraLight).withItalic(true);
}

} // namespace payment
