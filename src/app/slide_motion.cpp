#include "app/slide_motion.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace qv {
namespace {

bool Inside(const TMotionRect& r) {
  const double eps = 1e-9;
  return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.W) && std::isfinite(r.H) &&
         r.W > 0.01 && r.H > 0.01 && r.X >= -eps && r.Y >= -eps && r.X + r.W <= 1 + eps &&
         r.Y + r.H <= 1 + eps;
}

}  // namespace

std::string MotionText(const std::optional<TSlideMotion>& motion) {
  if (!motion) return "auto";
  // to_chars, not printf: the text must not take the decimal comma of the user's locale
  // (a Qt program runs under it), or no reader could parse it back.
  const TMotionRect &a = motion->Start, &b = motion->End;
  std::string out;
  for (double v : {a.X, a.Y, a.W, a.H, b.X, b.Y, b.W, b.H}) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 5);
    if (!out.empty()) out += ' ';
    out.append(buf, ec == std::errc() ? end : buf);
  }
  return out;
}

std::optional<TSlideMotion> ParseMotionText(const std::string& text, bool* valid) {
  if (valid) *valid = true;
  if (text.empty() || text == "auto") return std::nullopt;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  TSlideMotion m;
  double* v[] = {&m.Start.X, &m.Start.Y, &m.Start.W, &m.Start.H,
                 &m.End.X,   &m.End.Y,   &m.End.W,   &m.End.H};
  for (double* p : v)
    if (!(in >> *p)) {
      if (valid) *valid = false;
      return std::nullopt;
    }
  std::string rest;
  if ((in >> rest) || !Inside(m.Start) || !Inside(m.End)) {
    if (valid) *valid = false;
    return std::nullopt;
  }
  return m;
}

}  // namespace qv
