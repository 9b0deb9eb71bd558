/*
 * Lets payment tests repeat under several time zones, from UTC-11 (Pago Pago) to UTC+14
 * (Kiritimati).
 */
#pragma once

#include "platform/foundation/tests/ScopedTimeZone.h"

namespace payment::testing {

using platform::test::ScopedTimeZone;

inline const char* const kTestTimeZones[] = {"UTC", "America/New_York", "Asia/Kolkata",
                                             "Pacific/Kiritimati", "Pacific/Pago_Pago"};

} // namespace payment::testing
