// Making a show: a copy of the player with a package appended, built from pictures,
// music and settings. The output is written to a temporary file beside the target,
// flushed, made executable and renamed into place, so an interrupted or failed build
// never leaves a half show under the final name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/settings_record.h"

namespace qv::pack {

struct TBuildOptions {
  std::string Out;
  std::string Player;
  std::vector<std::string> Inputs;  // files and folders
  TSSExeSettings Settings;
  std::optional<std::string> Thumbnail;  // start page picture; else the first image
  bool Compress = false;
  std::optional<std::string> Password;  // never printed
  std::string Cipher = "Blowfish";
  int Mode = 1;
  bool StripPaths = false;
};

struct TBuildReport {
  int Images = 0;
  int Tracks = 0;
  std::vector<std::string> Skipped;  // "path: reason"
  int64_t PlayerBytes = 0;
  int64_t PackageBytes = 0;
};

// What an input file is, by extension (music) or by content (pictures).
enum class TInputKind { Picture, Music, Other };
TInputKind ClassifyByName(const std::string& path);

// Files of the inputs in build order: each file as given, each folder walked
// recursively in natural name order ("img2" before "img10"). Unreadable entries are
// reported through skipped.
std::vector<std::string> ExpandInputs(const std::vector<std::string>& inputs,
                                      std::vector<std::string>& skipped);
// Natural order: digit runs compare by value, other text without regard to case.
bool NaturalLess(const std::string& a, const std::string& b);

// The "imagetype" code of a detected format name (0 "N/A" for formats outside the list);
// the extension tells TIFF-based camera RAW files apart.
int ImageTypeCode(const std::string& format, const std::string& path);

// Builds the show. progress(done, total) is called as files are added. Raises
// std::runtime_error (or EDatabaseError) on failure, after removing the temporary file.
TBuildReport BuildShow(const TBuildOptions& opt,
                       const std::function<void(int done, int total)>& progress);

}  // namespace qv::pack
