/*
 * Fills the first %s or %d of a message template, whichever comes first; templates without a
 * placeholder come back unchanged.
 */
#include "db/db_error.h"

namespace qv {

namespace {
std::string ReplaceFirst(std::string_view templ, std::string_view arg) {
  std::string out(templ);
  // Adding to i instead of subtracting from size() keeps an empty template from wrapping around.
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] == '%' && (out[i + 1] == 's' || out[i + 1] == 'd')) {
      out.replace(i, 2, arg);
      return out;
    }
  }
  return out;
}
}  // namespace

std::string FormatMsg(std::string_view templ, std::string_view arg) {
  return ReplaceFirst(templ, arg);
}

std::string FormatMsg(std::string_view templ, long long arg) {
  return ReplaceFirst(templ, std::to_string(arg));
}

}  // namespace qv
