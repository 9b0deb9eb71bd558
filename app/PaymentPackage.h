#pragma once

#include "app/AppDelegate.h"

// The card-payment package as the till runs it: the kit's activity overlay and alerts, the
// package's login, the payment container with the step controller that turns the back end's
// screens into native ones, and the set-up at launch. Called once, before the launch: the
// set-up asks the installed screens for their look and the tooltip centre.
void installPaymentPackage(AppDelegate& delegate);
