// Reading date and time constants of filter expressions (UTF-8 text). Results are in
// the stored scale: a day number (1 January of year 1 is day 1), milliseconds since
// midnight, or a date-time as day number x 86 400 000 + milliseconds.
//
// The engine's own forms come first: date "M/D/Y", time "H[:N[:S[.Z]]]" where Z counts
// milliseconds, with "AM"/"PM" (or "上午"/"下午") before or after for a 12-hour clock,
// and date-time "M/D/Y H[:N[:S[.Z]]]". When a text does not read that way, the year-first
// forms of the Chinese and ISO conventions are tried: "Y-M-D" or "Y/M/D" with a year of
// three or four digits, followed for a date-time by blanks or "T" and a time.
// A year written with one or two digits falls in the hundred years that start 50 years
// before the current year.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

std::optional<int32_t> ReadFilterDate(std::string_view text, int currentYear);
std::optional<int32_t> ReadFilterTime(std::string_view text);
// A date alone reads as that date at midnight.
std::optional<double> ReadFilterDateTime(std::string_view text, int currentYear);

// The value of the given type (ftDate, ftTime or ftDateTime) that text reads as, in the
// stored scale, or nullopt when it reads as none.
std::optional<double> ReadFilterDateKind(int fieldType, std::string_view text, int currentYear);

// The current year of the local clock.
int CurrentLocalYear();

}  // namespace qv
