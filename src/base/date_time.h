// Date-time values: a double counting days since 30 December 1899, the fraction being
// the local time of day (0 means none). For values before that day the integer part is
// the (negative) day and the absolute value of the fraction the time of day.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace qv {

struct TDateTimeParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

// Day number of 30 December 1899 (days since 1 January of year 1, that day being 1).
inline constexpr int32_t kDateDelta = 693594;
inline constexpr int32_t kMSecsPerDay = 86400000;

bool IsValidDate(int year, int month, int day);
// nullopt for an invalid date or time.
std::optional<double> EncodeDateTime(const TDateTimeParts& p);
TDateTimeParts DecodeDateTime(double dt);

// The stored forms: day number and milliseconds since midnight.
struct TTimeStamp {
  int32_t Time = 0;  // milliseconds since midnight
  int32_t Date = 0;  // day number
};
TTimeStamp DateTimeToTimeStamp(double dt);
// nullopt when the stamp is not a valid date and time (day number below 1, or time
// outside the day).
std::optional<double> TimeStampToDateTime(const TTimeStamp& ts);
// The stored double of an ftDateTime field: day number x 86 400 000 + milliseconds.
double DateTimeToMSecs(double dt);
// Rounds the stored milliseconds and converts back; 0 when they do not form a valid date.
double MSecsToDateTime(double msecs);

// Local time <-> date-time value.
double UnixToDateTime(std::time_t t);
std::optional<std::time_t> DateTimeToUnix(double dt);
double NowDateTime();

// An EXIF date text "YYYY:MM:DD HH:MM:SS" (or with "T" between date and time; blanks
// before it and anything after it allowed) as a local date-time value; 0 when the text
// is no valid date and time. Every field needs all its digits: "2006:5:14" is refused.
// The one parser of capture dates: the picture facts and the builder's "exifdatetime".
double ExifTextToDateTime(const std::string& text);

}  // namespace qv
