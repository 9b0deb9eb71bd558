#pragma once

#include "payment/model/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace payment::datetext {

// Readers and writers of the fixed-width date texts, on ASCII digits and the Gregorian calendar
// only; dates that do not exist (31 April, 25:00) are refused rather than rolled over.

// "yyyy-MM-dd'T'HH:mm:ss" and "+HHMM" (or "-HHMM"), the whole text.
std::optional<Date> readFullyQualified(std::string_view text);
// "yyyy-MM-dd", the whole text, at 00:00:00 GMT.
std::optional<Date> readDay(std::string_view text);
// "yyyy-MM-dd'T'HH:mm:ss" and a zone as "Z", "+HH", "+HHMM" or "+HH:MM"; what follows the zone
// is not read.
std::optional<Date> readDateTimeWithZone(std::string_view text);

// "yyyy-MM-dd'T'HH:mm:ss" of the instant in GMT, followed by `zoneSuffix`.
std::string writeDateTime(Date date, std::string_view zoneSuffix);
// "yyyy-MM-dd" of the instant's GMT day.
std::string writeDay(Date date);

} // namespace payment::datetext
