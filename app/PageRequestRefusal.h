#pragma once

#include <string>

// A request of the page that is not carried out: the console gets why in a developer's words,
// and the cashier the refusal alert in plain words (what did not happen, and `cashierReason`
// when there is one the cashier can act on), so a sale never silently stops. `why` must hold
// outside text only as the console helpers write it. Main queue only.
void refusePageRequest(const std::string& name, const std::string& why,
                       const std::string& cashierReason = "");
