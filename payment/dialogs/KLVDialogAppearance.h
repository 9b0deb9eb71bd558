/*
 * Holds the fonts and colours of a form as plain values with defaults; the dialog controller keeps
 * its own copy and reads it while building the header labels, so a changed value shows when the
 * header is next built.
 */
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace payment {

// The look of a server-described screen's header and sections.
struct KLVDialogAppearance {
    platform::ui::Font tableTitleFont = platform::ui::Font::system(18);
    platform::ui::Font tableSubtitleFont = platform::ui::Font::system(15);
    platform::ui::Font sectionTitleFont = platform::ui::Font::system(18);
    platform::ui::Color tableTitleColor = platform::ui::Color::black();
    platform::ui::Color tableSubtitleColor = platform::ui::Color::black();
    platform::ui::Color entryTextColorDisabled = platform::ui::Color::black();
    platform::ui::Color sectionTitleColor = platform::ui::Color::black();
    platform::ui::Color backgroundColorEnabled = platform::ui::Color::white(1);
};

} // namespace payment
