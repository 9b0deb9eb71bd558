#pragma once

#include <string>
#include <vector>

namespace platform::ui {
class View;
}

namespace platform::ui::test {

// The texts on screen under `root` (labels, button titles, field texts and placeholders) that
// read below `minimum` against what they are drawn on: the colours of the views they stand in,
// composited over white, with each text faded by its colour's alpha and those of the views that
// hold it. One line each, with the text, both colours and the ratio; none when all read. Inactive
// controls (disabled, or taking no input) are left out, as desktop guidelines leave them out.
std::vector<std::string> unreadableTexts(View& root, double minimum = 4.5);

} // namespace platform::ui::test
