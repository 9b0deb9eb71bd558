#pragma once

namespace payment {

// Installs the package's reader set-up in the process: the set-up container behind the card
// reader screen's set-up button, the Bluetooth LE, Adyen and cable walkthroughs it chooses from,
// and, over the checkout screens installed so far, the checkout preferences screen and the
// reader-state tooltips. Call once, after the payment screens and before the package's set-up.
void installReaderSetup();

} // namespace payment
