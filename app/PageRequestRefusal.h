#pragma once

#include <string>

// A request of the page that is not carried out: the console gets why, and the cashier a short
// alert in the window, so a sale never silently stops.
void refusePageRequest(const std::string& name, const std::string& why);
