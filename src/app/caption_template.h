// Caption templates: placeholders such as "($C1)" or "($J)" replaced by facts of the
// picture just loaded, its stored file name and its dates. The camera value texts are
// also the browser's EXIF grid values. All texts are UTF-8.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/picture_facts.h"

namespace qv {

// The value texts of one picture, empty where a rule gives nothing. Without EXIF
// every camera text is empty.
struct TCaptionValues {
  std::string Comment;          // ($I), only filled when asked for
  std::string Make;             // ($E)
  std::string Model;            // ($F)
  std::string Software;         // ($G)
  std::string ExposureTime;     // ($J) "1/250 秒", "2.5 秒"
  std::string ExposureProgram;  // ($K)
  std::string ExposureBias;     // ($L) "-0.33 EV", only with an exposure time
  std::string FNumber;          // ($M) "F 2.8"
  std::string MaxAperture;      // ($N) "F " + 1.4142^MaxApertureValue, only with an exposure time
  std::string ISO;              // ($O) "ISO100", or the Canon maker-note text
  std::string Flash;            // ($P)
  std::string FocalLength;      // ($Q) "50 mm"
  std::string MeteringMode;     // ($S)
};

TCaptionValues ComputeCaptionValues(const TPictureFacts& facts, bool wantComment);

// The first JPEG comment with blanks and control characters (codes up to 32) trimmed
// from both ends; empty without a comment.
std::string CommentText(const TPictureFacts& facts);

// The ISO text a Canon camera leaves in its maker note (entry 1, value 16) when the
// ISO tag is missing: "自动", "50" ... "400", or empty (not Canon, no such entry, 32
// values or fewer, another value).
std::string CanonIsoText(const TPictureFacts& facts);

// Expands Template for the loaded picture (facts), the stored file name CurFileName
// (decoded, with Windows separators) and the file and EXIF dates (0 or below: none).
// Placeholders match without regard to letter case and are replaced in a fixed order,
// each step on the result of the one before, the comment last so it is never expanded.
std::string ExpandCaption(const std::string& Template, const TPictureFacts& facts,
                          const std::string& CurFileName, double CurFileDateTime,
                          double CurExifDateTime);

// The information panel's EXIF grid, column 1: Make, Model, Software, capture date,
// exposure time, program, bias, F-number, maximum aperture, ISO, flash, focal length,
// metering mode. All empty without EXIF. Unlike the caption, ISO reads "ISO 100".
inline constexpr int kExifGridRows = 13;
std::array<std::string, kExifGridRows> ExifGridValues(const TPictureFacts& facts);

// The grid's capture date: "2006:05:14 09:07:33" becomes "2006-05-14 09:07:33"
// (texts of at least 19 characters with ':' as the fifth; characters past the 27th are
// dropped); any other text stays as it is. Expects the text after TrimExifText.
std::string ExifGridDateText(std::string_view dateTimeOriginal);

}  // namespace qv
