#pragma once

#include "platform/foundation/Error.h"

// A sale whose checkout never started because the payment service could not be reached would
// leave Pay looking dead: the cashier gets an alert with that reason. Other failures are the
// console's alone, as before.
void alertWhenPaymentServiceUnreachable(const platform::Error& checkoutError);
