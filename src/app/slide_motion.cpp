#include "app/slide_motion.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <sstream>

namespace qv {
namespace {

// minSide: a move's rectangle must be large enough to show; a focus only not empty.
bool Inside(const TMotionRect& r, double minSide) {
  const double eps = 1e-9;
  return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.W) && std::isfinite(r.H) &&
         r.W > minSide && r.H > minSide && r.X >= -eps && r.Y >= -eps && r.X + r.W <= 1 + eps &&
         r.Y + r.H <= 1 + eps;
}

constexpr double kMinMoveSide = 0.01;
constexpr char kFocusWord[] = "focus";

// to_chars, not printf: the text must not take the decimal comma of the user's locale
// (a Qt program runs under it), or no reader could parse it back.
void AppendNumbers(std::string& out, std::initializer_list<double> values) {
  for (double v : values) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 5);
    if (!out.empty()) out += ' ';
    out.append(buf, ec == std::errc() ? end : buf);
  }
}

// Reads exactly count numbers from in and then nothing but whitespace.
bool ReadNumbers(std::istringstream& in, std::initializer_list<double*> values) {
  for (double* p : values)
    if (!(in >> *p)) return false;
  std::string rest;
  return !(in >> rest);
}

}  // namespace

std::string StoredMotionText(const TStoredMotion& motion) {
  std::string out;
  if (motion.Own) {
    const TMotionRect &a = motion.Own->Start, &b = motion.Own->End;
    AppendNumbers(out, {a.X, a.Y, a.W, a.H, b.X, b.Y, b.W, b.H});
  } else if (motion.Focus) {
    out = kFocusWord;
    const TMotionRect& f = *motion.Focus;
    AppendNumbers(out, {f.X, f.Y, f.W, f.H});
  } else {
    out = "auto";
  }
  return out;
}

TStoredMotion ParseStoredMotion(const std::string& text, bool* valid) {
  if (valid) *valid = true;
  TStoredMotion stored;
  if (text.empty() || text == "auto") return stored;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  bool ok = false;
  if (text.compare(0, sizeof kFocusWord - 1, kFocusWord) == 0) {
    std::string word;
    in >> word;
    TMotionRect f;
    ok = word == kFocusWord && ReadNumbers(in, {&f.X, &f.Y, &f.W, &f.H}) && Inside(f, 0);
    if (ok) stored.Focus = f;
  } else {
    TSlideMotion m;
    ok = ReadNumbers(in, {&m.Start.X, &m.Start.Y, &m.Start.W, &m.Start.H, &m.End.X, &m.End.Y,
                          &m.End.W, &m.End.H}) &&
         Inside(m.Start, kMinMoveSide) && Inside(m.End, kMinMoveSide);
    if (ok) stored.Own = m;
  }
  if (!ok && valid) *valid = false;
  return stored;
}

std::string MotionText(const std::optional<TSlideMotion>& motion) {
  return StoredMotionText({motion, std::nullopt});
}

std::optional<TSlideMotion> ParseMotionText(const std::string& text, bool* valid) {
  return ParseStoredMotion(text, valid).Own;
}

}  // namespace qv
