#include "app/caption_template.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/kestrin_utils.h"
#include "base/failure_guard.h"
#include "base/text_codec.h"

namespace qv {

namespace {

std::string Number(double x) {
  return FormatNumber(10, 2, x);
}

char FoldAscii(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool MatchesAt(std::string_view s, size_t pos, std::string_view upperKey) {
  if (s.size() - pos < upperKey.size()) return false;
  for (size_t i = 0; i < upperKey.size(); ++i)
    if (FoldAscii(s[pos + i]) != upperKey[i]) return false;
  return true;
}

// Replaces every occurrence of key (upper case ASCII) in s, letters compared without
// case. UTF-8 keeps this safe: no byte of a multi-byte character is ASCII. The value
// inserted is not searched again.
std::string ReplaceAllNoCase(std::string_view s, std::string_view key, std::string_view value) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (MatchesAt(s, i, key)) {
      out += value;
      i += key.size();
    } else {
      out += s[i++];
    }
  }
  return out;
}

bool ContainsNoCase(std::string_view s, std::string_view upperKey) {
  for (size_t i = 0; i < s.size(); ++i)
    if (MatchesAt(s, i, upperKey)) return true;
  return false;
}

std::string ExposureTimeText(double t) {
  if (t > 1) return Number(t) + " 秒";
  if (t > 0) {
    double r = std::nearbyint(1 / t);  // the default rounding mode: halves to even
    if (!std::isfinite(r)) return "";
    char buf[400];
    std::snprintf(buf, sizeof buf, "1/%.0f 秒", r);
    return buf;
  }
  return "";
}

std::string ExposureProgramText(int v) {
  static const char* const kNames[] = {"手动", "普通",       "光圈优先", "快门优先",
                                       "创造", "运动(高速)", "竖向",     "横向"};
  return v >= 1 && v <= 8 ? kNames[v - 1] : "";
}

std::string FlashText(double exposureTime, int flash) {
  if (exposureTime > 0 && flash == 0) return "闪光灯未闪";
  switch (flash) {
    case 1:
      return "闪光灯闪了";
    case 9:
    case 25:
    case 31:
      return "闪光灯闪了[自动]";
    case 15:
      return "闪光灯闪了[强制闪光模式]";
    case 16:
      return "闪光灯未闪[关闭]";
    case 24:
      return "闪光灯未闪[自动]";
    case 73:
      return "闪光灯闪了[消除红眼]";
    case 89:
      return "闪光灯闪了[自动，消除红眼]";
    default:
      return "";
  }
}

std::string MeteringModeText(int v) {
  static const char* const kNames[] = {"平均", "中心重量平均", "光点", "多光点", "多区段", "部分"};
  return v >= 1 && v <= 6 ? kNames[v - 1] : "";
}

// The camera texts the caption and the grid share; ISO is left to the caller.
void FillCameraTexts(const TPictureFacts& f, TCaptionValues& v) {
  v.Make = TrimExifText(f.Make);
  v.Model = TrimExifText(f.Model);
  v.Software = TrimExifText(f.Software);
  v.ExposureTime = ExposureTimeText(f.ExposureTime);
  v.ExposureProgram = ExposureProgramText(f.ExposureProgram);
  // Bias and maximum aperture are shown only for pictures with an exposure time. A
  // missing bias tag reads 0 ("0 EV"); a missing maximum aperture stays empty rather
  // than showing the "F 1" a missing 0 would give.
  if (f.ExposureTime > 0) v.ExposureBias = Number(f.ExposureBiasValue) + " EV";
  if (f.FNumber > 0) v.FNumber = "F " + Number(f.FNumber);
  if (f.ExposureTime > 0 && f.HasMaxApertureValue && f.MaxApertureValue >= 0)
    v.MaxAperture = "F " + Number(std::pow(1.4142, f.MaxApertureValue));
  v.Flash = FlashText(f.ExposureTime, f.Flash);
  if (f.FocalLength > 0) v.FocalLength = Number(f.FocalLength) + " mm";
  v.MeteringMode = MeteringModeText(f.MeteringMode);
}

// Splits UTF-8 text into characters; a stray byte counts as one character.
std::vector<std::string_view> Characters(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80             ? 1
                 : (c & 0xE0) == 0xC0 ? 2
                 : (c & 0xF0) == 0xE0 ? 3
                 : (c & 0xF8) == 0xF0 ? 4
                                      : 1;
    size_t n = 1;
    while (n < len && i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80)
      ++n;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

std::string CommentText(const TPictureFacts& facts) {
  if (!facts.HasComment) return "";
  std::string_view s = facts.Comment;
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string CanonIsoText(const TPictureFacts& facts) {
  if (UpperAscii(TrimExifText(facts.Make)).find("CANON") == std::string::npos) return "";
  if (!facts.MakerNoteTag1Exists || facts.MakerNoteTag1.size() < 33) return "";
  switch (facts.MakerNoteTag1[16]) {
    case 15:
      return "自动";
    case 16:
      return "50";
    case 17:
      return "100";
    case 18:
      return "200";
    case 19:
      return "400";
    default:
      return "";
  }
}

TCaptionValues ComputeCaptionValues(const TPictureFacts& facts, bool wantComment) {
  TCaptionValues v;
  if (wantComment) v.Comment = CommentText(facts);
  if (!facts.ExifPresent) return v;
  FillCameraTexts(facts, v);
  v.ISO = facts.ISO >= 1 ? "ISO" + std::to_string(facts.ISO) : CanonIsoText(facts);
  return v;
}

std::string ExpandCaption(const std::string& Template, const TPictureFacts& facts,
                          const std::string& CurFileName, double CurFileDateTime,
                          double CurExifDateTime) {
  std::string result;
  // Out of memory: the caption stays as far as the replacement had got.
  SwallowFailures("ExpandCaption", [&] {
    const TCaptionValues v = ComputeCaptionValues(facts, ContainsNoCase(Template, "($I)"));
    // ($A) and ($B) give the picture's own upright size. (A caption that reads the size
    // of the screen-fitted copy would change with the monitor, not with the picture.)
    std::vector<std::pair<std::string, std::string>> steps = {
        {"($A)", std::to_string(facts.Width)}, {"($B)", std::to_string(facts.Height)},
        {"($C1)", FileNamePart(CurFileName)},  {"($C2)", ExtractBaseName(CurFileName)},
        {"($C3)", FolderPart(CurFileName)},
    };
    for (int n = 1; n <= 7; ++n)
      steps.emplace_back("($D" + std::to_string(n) + ")", DatePartText(n, CurFileDateTime));
    steps.insert(steps.end(), {{"($E)", v.Make}, {"($F)", v.Model}, {"($G)", v.Software}});
    for (int n = 1; n <= 7; ++n)
      steps.emplace_back("($H" + std::to_string(n) + ")", DatePartText(n, CurExifDateTime));
    steps.insert(steps.end(), {{"($J)", v.ExposureTime},
                               {"($K)", v.ExposureProgram},
                               {"($L)", v.ExposureBias},
                               {"($M)", v.FNumber},
                               {"($N)", v.MaxAperture},
                               {"($O)", v.ISO},
                               {"($P)", v.Flash},
                               {"($Q)", v.FocalLength},
                               {"($R)", ""},
                               {"($S)", v.MeteringMode},
                               // Last, so a comment always stands exactly as stored.
                               {"($I)", v.Comment}});
    result = Template;
    for (const auto& [key, value] : steps) result = ReplaceAllNoCase(result, key, value);
  });
  return result;
}

std::array<std::string, kExifGridRows> ExifGridValues(const TPictureFacts& facts) {
  std::array<std::string, kExifGridRows> rows;
  if (!facts.ExifPresent) return rows;
  TCaptionValues v;
  FillCameraTexts(facts, v);
  std::string iso = facts.ISO >= 1 ? "ISO " + std::to_string(facts.ISO) : CanonIsoText(facts);
  rows = {v.Make,         v.Model,
          v.Software,     ExifGridDateText(TrimExifText(facts.DateTimeOriginal)),
          v.ExposureTime, v.ExposureProgram,
          v.ExposureBias, v.FNumber,
          v.MaxAperture,  iso,
          v.Flash,        v.FocalLength,
          v.MeteringMode};
  return rows;
}

std::string ExifGridDateText(std::string_view dateTimeOriginal) {
  std::vector<std::string_view> ch = Characters(dateTimeOriginal);
  if (ch.size() < 19 || ch[4] != ":") return std::string(dateTimeOriginal);
  std::string out;
  for (size_t i = 0; i < ch.size() && i < 27; ++i) {
    if (i == 4 || i == 7)
      out += '-';
    else
      out += ch[i];
  }
  return out;
}

}  // namespace qv
