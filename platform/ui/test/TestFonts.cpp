/*
 * Overwrites FONTCONFIG_FILE in the process environment, which fontconfig consults when it loads
 * its configuration.
 */
#include "platform/ui/test/TestFonts.h"

#include <cstdlib>
#include <string>

namespace platform::ui::test {

void pinTestFonts() {
    std::string conf = std::string(TILL_SOURCE_DIR) + "/resources/fonts/fonts.conf";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
}

} // namespace platform::ui::test
