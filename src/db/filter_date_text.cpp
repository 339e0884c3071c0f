/*
 * Turns the text of a date, time or date-time constant into its stored number. The date readers
 * try month-first and then, on a fresh scan from the first character, year-first; a result counts
 * only when nothing but blanks is left behind it. The scan functions split the text into numbers
 * and return an empty optional on failure, which the readers pass up. EncodeDateTime judges
 * whether a day exists, while ScanTime checks its own ranges.
 */
#include "db/filter_date_text.h"

#include <ctime>

#include "base/date_time.h"
#include "db/format.h"

namespace qv {

namespace {

// A cursor that moves only forward. A failed Number may already have consumed digits, so a caller
// that wants to try another form has to start a new scan.
class TDateScan {
 public:
  explicit TDateScan(std::string_view s) : FS(s) {}

  void SkipBlanks() {
    while (FI < FS.size() && uint8_t(FS[FI]) <= 32) ++FI;
  }
  bool AtEnd() {
    SkipBlanks();
    return FI == FS.size();
  }
  bool Char(char c) {
    SkipBlanks();
    if (FI < FS.size() && FS[FI] == c) {
      ++FI;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w, bool foldAscii) {
    SkipBlanks();
    // FI never passes FS.size(), so this subtraction cannot wrap.
    if (FS.size() - FI < w.size()) return false;
    for (size_t k = 0; k < w.size(); ++k) {
      char c = FS[FI + k];
      if (foldAscii && c >= 'a' && c <= 'z') c = char(c - 32);
      if (c != w[k]) return false;
    }
    FI += w.size();
    return true;
  }
  // An unsigned decimal number of 1 to maxDigits digits.
  bool Number(int& value, int& digits, int maxDigits) {
    SkipBlanks();
    value = 0;
    digits = 0;
    while (FI < FS.size() && FS[FI] >= '0' && FS[FI] <= '9') {
      // Stops before the extra digit is added, so value stays below 10 to the power maxDigits and
      // cannot overflow.
      if (++digits > maxDigits) return false;
      value = value * 10 + (FS[FI++] - '0');
    }
    return digits > 0;
  }
  // 0 none, 1 AM, 2 PM.
  int AmPm() {
    if (Word("AM", true) || Word("上午", false)) return 1;
    if (Word("PM", true) || Word("下午", false)) return 2;
    return 0;
  }

 private:
  std::string_view FS;
  size_t FI = 0;
};

std::optional<int32_t> DayNumber(int y, int m, int d) {
  auto v = EncodeDateTime({y, m, d, 0, 0, 0, 0});
  if (!v) return std::nullopt;
  return int32_t(kDateDelta + int64_t(*v));
}

// With currentYear 2024 the base is 1974: 75 becomes 1975, while 30 first becomes 1930, lies below
// the base and moves to 2030. Three digits or more are kept as written.
int PlaceYear(int y, int digits, int currentYear) {
  if (digits > 2) return y;
  const int base = currentYear - 50;
  y += base / 100 * 100;
  if (y < base) y += 100;
  return y;
}

// Month "/" day "/" year.
std::optional<int32_t> ScanEngineDate(TDateScan& s, int currentYear) {
  int m, d, y, dm, dd, dy;
  if (!s.Number(m, dm, 2) || !s.Char('/') || !s.Number(d, dd, 2) || !s.Char('/') ||
      !s.Number(y, dy, 4))
    return std::nullopt;
  return DayNumber(PlaceYear(y, dy, currentYear), m, d);
}

// Year "-" month "-" day, or with "/", the year written with three or four digits.
std::optional<int32_t> ScanYearFirstDate(TDateScan& s) {
  int y, m, d, dy, dm, dd;
  if (!s.Number(y, dy, 4) || dy < 3) return std::nullopt;
  // The separator is remembered because both must match: "2024-5/1" is refused.
  char sep = s.Char('-') ? '-' : (s.Char('/') ? '/' : 0);
  if (!sep || !s.Number(m, dm, 2) || !s.Char(sep) || !s.Number(d, dd, 2)) return std::nullopt;
  return DayNumber(y, m, d);
}

std::optional<int32_t> ScanTime(TDateScan& s) {
  int ampm = s.AmPm();
  int h, n = 0, sec = 0, ms = 0, digits;
  if (!s.Number(h, digits, 2)) return std::nullopt;
  if (s.Char(':')) {
    if (!s.Number(n, digits, 2)) return std::nullopt;
    if (s.Char(':')) {
      if (!s.Number(sec, digits, 2)) return std::nullopt;
      // The digits are a plain count, not a fraction: ".5" is 5 ms, not 500.
      if (s.Char('.') && !s.Number(ms, digits, 3)) return std::nullopt;
    }
  }
  // Looked for here only when none stood in front, so in "AM 1:00 PM" the "PM" stays unread and
  // the caller's AtEnd refuses the text.
  if (ampm == 0) ampm = s.AmPm();
  if (ampm != 0) {
    if (h > 12) return std::nullopt;
    // 12 AM is hour 0 and 12 PM is hour 12; 1:30 PM becomes 13:30, or 48,600,000 ms.
    if (h == 12) h = 0;
    if (ampm == 2) h += 12;
  }
  if (h > 23 || n > 59 || sec > 59 || ms > 999) return std::nullopt;
  return ((h * 60 + n) * 60 + sec) * 1000 + ms;
}

double Combine(int32_t day, int32_t ms) {
  return double(day) * kMSecsPerDay + ms;
}

}  // namespace

std::optional<int32_t> ReadFilterDate(std::string_view text, int currentYear) {
  {
    TDateScan s(text);
    auto d = ScanEngineDate(s, currentYear);
    if (d && s.AtEnd()) return d;
  }
  TDateScan s(text);
  auto d = ScanYearFirstDate(s);
  if (d && s.AtEnd()) return d;
  return std::nullopt;
}

std::optional<int32_t> ReadFilterTime(std::string_view text) {
  TDateScan s(text);
  auto t = ScanTime(s);
  if (t && s.AtEnd()) return t;
  return std::nullopt;
}

std::optional<double> ReadFilterDateTime(std::string_view text, int currentYear) {
  {
    TDateScan s(text);
    if (auto d = ScanEngineDate(s, currentYear)) {
      if (s.AtEnd()) return Combine(*d, 0);
      auto t = ScanTime(s);
      if (t && s.AtEnd()) return Combine(*d, *t);
    }
  }
  TDateScan s(text);
  auto d = ScanYearFirstDate(s);
  if (!d) return std::nullopt;
  if (s.AtEnd()) return Combine(*d, 0);
  // The "T" is optional, so the result is ignored.
  s.Char('T');
  auto t = ScanTime(s);
  if (t && s.AtEnd()) return Combine(*d, *t);
  return std::nullopt;
}

std::optional<double> ReadFilterDateKind(int type, std::string_view text, int currentYear) {
  switch (type) {
    case ftDate:
      if (auto d = ReadFilterDate(text, currentYear)) return double(*d);
      return std::nullopt;
    case ftTime:
      if (auto t = ReadFilterTime(text)) return double(*t);
      return std::nullopt;
    case ftDateTime:
      return ReadFilterDateTime(text, currentYear);
    default:
      return std::nullopt;
  }
}

int CurrentLocalYear() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (!localtime_r(&now, &tm)) return 2000;
  return tm.tm_year + 1900;
}

}  // namespace qv
