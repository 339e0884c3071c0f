/*
 * Converts between date-time values, calendar parts, stored day-and-millisecond stamps, Unix times
 * and EXIF text. Calendar arithmetic counts days from 1970 and is shifted by kUnixEpochOffset,
 * while stamps are shifted by kDateDelta. Decoding goes through DateTimeToTimeStamp, so parts and
 * stored milliseconds are rounded alike. The functions that return a plain double give 0 for input
 * they cannot convert, which is also the value of midnight on 30 December 1899, so callers cannot
 * tell the two apart.
 */
#include "base/date_time.h"

#include <cmath>

namespace qv {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is taken to start in March, which puts the leap day at its very end; January and
  // February belong to the year before.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are moved down first to get the floor.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468
  // = 0.
  return era * 146097 + int64_t(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year. Day 0 gives era 4, doe 135080, yoe
// 369, doy 306 and mp 10, which is 1 January, and the year goes back up from 1969 to 1970.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yy + (m <= 2));
}

constexpr int64_t kUnixEpochOffset = 25569;  // 1970-01-01 as a date-time value

}  // namespace

bool IsValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int dim = kDays[month - 1];
  // 2000 is a leap year, 1900 is not.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && leap) dim = 29;
  return day <= dim;
}

std::optional<double> EncodeDateTime(const TDateTimeParts& p) {
  if (!IsValidDate(p.Year, p.Month, p.Day)) return std::nullopt;
  if (p.Hour < 0 || p.Hour > 23 || p.Minute < 0 || p.Minute > 59 || p.Second < 0 || p.Second > 59 ||
      p.MSec < 0 || p.MSec > 999)
    return std::nullopt;
  double date =
      double(DaysFromCivil(p.Year, unsigned(p.Month), unsigned(p.Day)) + kUnixEpochOffset);
  double time =
      (p.Hour * 3600000.0 + p.Minute * 60000.0 + p.Second * 1000.0 + p.MSec) / kMSecsPerDay;
  // Before day 0 the time is subtracted, so that truncation still yields the day: 06:00 on 29
  // December 1899 is -1.25, not -0.75.
  return date < 0 ? date - time : date + time;
}

// An input that DateTimeToTimeStamp rejects arrives here as day number 0 and decodes to 31
// December of year 0, which IsValidDate refuses.
TDateTimeParts DecodeDateTime(double dt) {
  TDateTimeParts p;
  TTimeStamp ts = DateTimeToTimeStamp(dt);
  int64_t days = int64_t(ts.Date) - kDateDelta;
  int32_t ms = ts.Time;
  if (ms >= kMSecsPerDay) {  // a fraction that rounded up to a whole day
    ms -= kMSecsPerDay;
    days += 1;
  }
  CivilFromDays(days - kUnixEpochOffset, p.Year, p.Month, p.Day);
  p.Hour = ms / 3600000;
  p.Minute = ms / 60000 % 60;
  p.Second = ms / 1000 % 60;
  p.MSec = ms % 1000;
  return p;
}

TTimeStamp DateTimeToTimeStamp(double dt) {
  TTimeStamp ts;
  // The limit also keeps the day number well inside int32_t. The zero stamp returned has Date 0,
  // which TimeStampToDateTime refuses.
  if (!std::isfinite(dt) || std::fabs(dt) > 3.0e6) return ts;  // far outside any calendar date
  double ip = std::trunc(dt);
  ts.Date = int32_t(kDateDelta + int64_t(ip));
  // Rounding can give a full 86400000 here; callers must carry it into the next day.
  ts.Time = int32_t(std::llround(std::fabs(dt - ip) * kMSecsPerDay));
  return ts;
}

std::optional<double> TimeStampToDateTime(const TTimeStamp& ts) {
  if (ts.Date < 1 || ts.Time < 0 || ts.Time >= kMSecsPerDay) return std::nullopt;
  double date = double(int64_t(ts.Date) - kDateDelta);
  double time = double(ts.Time) / kMSecsPerDay;
  return date < 0 ? date - time : date + time;
}

// The sum carries a time that rounded up to a whole day by itself. The value 1.5 gives 693595 x
// 86400000 + 43200000 = 59926651200000.
double DateTimeToMSecs(double dt) {
  TTimeStamp ts = DateTimeToTimeStamp(dt);
  return double(ts.Date) * kMSecsPerDay + ts.Time;
}

double MSecsToDateTime(double msecs) {
  if (!std::isfinite(msecs) || std::fabs(msecs) > 1.0e18) return 0;
  // Rounding comes before the split, so a value a fraction of a millisecond short of midnight
  // lands on the next day with time 0.
  double r = std::round(msecs);
  double days = std::floor(r / kMSecsPerDay);
  TTimeStamp ts;
  // Checked before the cast, so days fits int32_t.
  if (days < 1 || days > 1.0e7) return 0;
  ts.Date = int32_t(days);
  ts.Time = int32_t(r - days * kMSecsPerDay);
  return TimeStampToDateTime(ts).value_or(0.0);
}

namespace {

// A broken-down local time as a date-time value; a leap second counts as second 59.
double LocalTmToDateTime(const std::tm& tm, int milliseconds) {
  TDateTimeParts p{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                   tm.tm_hour,        tm.tm_min,     tm.tm_sec > 59 ? 59 : tm.tm_sec,
                   milliseconds};
  return EncodeDateTime(p).value_or(0.0);
}

}  // namespace

double UnixToDateTime(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return 0;
  return LocalTmToDateTime(tm, 0);
}

std::optional<std::time_t> DateTimeToUnix(double dt) {
  if (!std::isfinite(dt)) return std::nullopt;
  TDateTimeParts p = DecodeDateTime(dt);
  std::tm tm{};
  tm.tm_year = p.Year - 1900;
  tm.tm_mon = p.Month - 1;
  tm.tm_mday = p.Day;
  tm.tm_hour = p.Hour;
  tm.tm_min = p.Minute;
  tm.tm_sec = p.Second;
  // Lets mktime work out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  std::time_t t = mktime(&tm);
  // -1 is both mktime's error result and the real time one second before the epoch, which falls in
  // 1969 or 1970 depending on the time zone.
  if (t == std::time_t(-1) && !(p.Year == 1969 || p.Year == 1970)) return std::nullopt;
  return t;
}

double NowDateTime() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  if (!localtime_r(&ts.tv_sec, &tm)) return 0;
  return LocalTmToDateTime(tm, int(ts.tv_nsec / 1000000));
}

double ExifTextToDateTime(const std::string& text) {
  // Digits at fixed places: "YYYY:MM:DD HH:MM:SS", after leading blanks.
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos || text.size() - i < 19) return 0;
  const char* s = text.c_str() + i;
  // Takes digits only, so a sign or a blank inside a field fails. The length check above keeps the
  // fixed positods within the text.
  auto num = [&](int at, int len, int& out) {
    out = 0;
    for (int k = 0; k < len; ++k) {
      char c = s[at + k];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  TDateTimeParts p;
  if (!num(0, 4, p.Year) || s[4] != ':' || !num(5, 2, p.Month) || s[7] != ':' ||
      !num(8, 2, p.Day) || (s[10] != ' ' && s[10] != 'T') || !num(11, 2, p.Hour) || s[13] != ':' ||
      !num(14, 2, p.Minute) || s[16] != ':' || !num(17, 2, p.Second))
    return 0;
  if (p.Year < 1) return 0;
  std::optional<double> dt = EncodeDateTime(p);
  return dt ? *dt : 0;
}

}  // namespace qv
