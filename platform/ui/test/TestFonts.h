#pragma once

namespace platform::ui::test {

// Points fontconfig at the repository's resources/fonts/fonts.conf, so that text is drawn with
// the same faces on every machine and pictures of it can be compared. Call before the first
// text is measured or drawn (before gtk_init in window tests).
void pinTestFonts();

} // namespace platform::ui::test
