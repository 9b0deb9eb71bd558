#pragma once

#include "payment/model/Value.h"

namespace payment {

// `record` as read from `json`, or none with a log line when the JSON sent a "confirmation" that
// did not read into a confirmation. Acting on such a button or proposal would skip the dialog
// that guards a possibly destructive action, so it is refused instead.
RecordPtr refusedWithoutValidConfirmation(RecordPtr record, const Json* json);

} // namespace payment
