#pragma once

#include "platform/ui/DeviceProfile.h"

namespace platform::ui {

// The screen the program shows its windows on: records that choose a picture by pixel density
// or a box by device kind ask it. The app sets it from its window at start; tests set the
// device they test.
DeviceProfile mainScreen();
void setMainScreen(const DeviceProfile& profile);

} // namespace platform::ui
