#include "app/kestrin_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/date_time.h"

namespace qv {

namespace {

// 10000-01-01 as a date-time value: the first day no calendar text is given for.
constexpr double kDateTimeEnd = 2958466.0;

bool IsSeparator(char c) {
  return c == '\\' || c == '/' || c == ':';
}

std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// A decimal number 0.Digits x 10^Exponent with no trailing zeros in Digits; zero has
// no digits.
struct TDecimal {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
};

// x (finite) with 18 significant digits, the precision the rounding works on.
TDecimal ToDecimal(double x) {
  TDecimal d;
  d.Negative = std::signbit(x);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(x));  // "d.ddddddddddddddddde+XX"
  std::string s(buf);
  size_t e = s.find('e');
  d.Digits = s.substr(0, 1) + s.substr(2, e - 2);
  d.Exponent = std::atoi(s.c_str() + e + 1) + 1;
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

// Keeps the first keep digits, rounding halves away from zero.
void RoundDigits(TDecimal& d, int keep) {
  if (keep < 0) {
    d.Digits.clear();
    return;
  }
  if (size_t(keep) >= d.Digits.size()) return;
  bool up = d.Digits[keep] >= '5';
  d.Digits.resize(keep);
  if (up) {
    int i = keep - 1;
    for (; i >= 0 && d.Digits[i] == '9'; --i) d.Digits[i] = '0';
    if (i >= 0) {
      ++d.Digits[i];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

// The shortest general form: fixed unless the integer part has more than precision
// digits or the value is below 0.0001.
std::string GeneralText(const TDecimal& d, int precision) {
  if (d.Digits.empty()) return "0";
  std::string out = d.Negative ? "-" : "";
  const std::string& g = d.Digits;
  if (d.Exponent > precision || d.Exponent < -3) {
    out += g[0];
    if (g.size() > 1) out += "." + g.substr(1);
    out += "E" + std::to_string(d.Exponent - 1);
  } else if (d.Exponent <= 0) {
    out += "0." + std::string(size_t(-d.Exponent), '0') + g;
  } else if (g.size() <= size_t(d.Exponent)) {
    out += g + std::string(d.Exponent - g.size(), '0');
  } else {
    out += g.substr(0, d.Exponent) + "." + g.substr(d.Exponent);
  }
  return out;
}

// ceil(n * 10^decimals / divisor) written with that many decimals; n >= 0 and small
// enough for the product when decimals > 0.
std::string ScaledUpText(int64_t n, int64_t divisor, int decimals) {
  int64_t scale = decimals == 2 ? 100 : decimals == 1 ? 10 : 1;
  int64_t a = n * scale;
  int64_t v = a / divisor + (a % divisor != 0 ? 1 : 0);
  std::string out = GroupThousands(std::to_string(v / scale));
  if (decimals > 0) {
    std::string frac = std::to_string(v % scale);
    out += "." + std::string(decimals - frac.size(), '0') + frac;
  }
  return out;
}

}  // namespace

int GetOSClass() {
  // The original classes Windows versions; the value only gates font smoothing, which
  // every Linux desktop supports, so answer the newest class.
  return 7;
}

std::string AddBackslash(std::string_view folder) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

bool SetFileDateTime(const std::string& path, double t) {
  if (!std::isfinite(t)) return false;
  TDateTimeParts p = DecodeDateTime(t);
  // The DOS form holds years 1980 to 2107 and seconds in units of two.
  if (p.Year < 1980 || p.Year > 2107) return false;
  p.Second &= ~1;
  p.MSec = 0;
  std::optional<double> dos = EncodeDateTime(p);
  std::optional<std::time_t> when = dos ? DateTimeToUnix(*dos) : std::nullopt;
  if (!when) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  times[1].tv_sec = *when;
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::string TrimExifText(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == '\0') --end;
  std::string out(s.substr(0, end));
  for (char& c : out)
    if (c == '\0') c = ' ';
  return out;
}

int LastCharPos(std::string_view s, char c) {
  size_t pos = s.rfind(c);
  return pos == std::string_view::npos ? 0 : int(pos) + 1;
}

std::string FileNamePart(std::string_view storedName) {
  size_t i = storedName.size();
  while (i > 0 && !IsSeparator(storedName[i - 1])) --i;
  return std::string(storedName.substr(i));
}

std::string FolderPart(std::string_view storedName) {
  size_t i = storedName.size();
  while (i > 0 && !IsSeparator(storedName[i - 1])) --i;
  return std::string(storedName.substr(0, i));
}

std::string ExtractBaseName(std::string_view path) {
  std::string name = FileNamePart(path);
  int dot = LastCharPos(name, '.');
  if (dot >= 2) name.resize(dot - 1);
  return name;
}

std::string FormatNumber(int Precision, int Digits, double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  if (Precision < 1) Precision = 1;
  if (Precision > 18) Precision = 18;
  if (Digits < 0) Digits = 0;
  if (Digits > 18) Digits = 18;
  TDecimal d = ToDecimal(x);
  if (!d.Digits.empty()) {
    // Fixed notation keeps Digits decimals, and never more than Precision significant
    // digits (beyond that the fixed text turns scientific and keeps Precision digits).
    int keep = d.Exponent + Digits < Precision ? d.Exponent + Digits : Precision;
    RoundDigits(d, keep);
  }
  return GeneralText(d, Precision);
}

std::string DatePartText(int Kind, double t) {
  if (!(t > 0) || t >= kDateTimeEnd) return "";
  TDateTimeParts p = DecodeDateTime(t);
  switch (Kind) {
    case 1: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", p.Year, p.Month, p.Day, p.Hour,
                    p.Minute);
      return buf;
    }
    case 2: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d", p.Year);
      return buf;
    }
    case 3:
      return TwoDigits(p.Month);
    case 4:
      return TwoDigits(p.Day);
    case 5:
      return TwoDigits(p.Hour);
    case 6:
      return TwoDigits(p.Minute);
    case 7:
      return TwoDigits(p.Second);
    default:
      return "";
  }
}

void ForceDeleteFile(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  // chmod follows links: only a regular file itself is made writable.
  if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
    ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
  ::unlink(path.c_str());
}

std::string GetTempFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir && *dir ? dir : "/tmp";
  return AddBackslash(folder);
}

std::string SizeToText(std::string_view sep, int64_t n) {
  constexpr int64_t kKB = 1024, kMB = 1048576;
  std::string number, unit;
  if (n < kKB) {
    number = std::to_string(n);
    unit = "字节";
  } else if (n < kMB) {
    number = ScaledUpText(n, kKB, n < 10 * kKB ? 2 : n < 100 * kKB ? 1 : 0);
    unit = "KB";
  } else {
    number = ScaledUpText(n, kMB, n < 10 * kMB ? 2 : n < 100 * kMB ? 1 : 0);
    unit = "MB";
  }
  return number + std::string(sep) + unit;
}

std::string GroupThousands(std::string_view digits) {
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace qv
