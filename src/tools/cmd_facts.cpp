// quorvex-pack facts FILE...: the picture facts the player reads from each image file,
// one JSON object per line.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/kestrin_utils.h"
#include "base/file_util.h"
#include "tools/pack_commands.h"
#ifdef QV_HAVE_UI
#include "picture/picture_reader.h"
#endif

namespace qv::pack {

#ifdef QV_HAVE_UI
namespace {

// The facts do not depend on the decoded size, so a small decode keeps this quick.
const QSize kFactsDecodeSize(256, 256);

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  try {
    bytes = ReadWholeFile(path, UINT64_MAX);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

nlohmann::json FactsJson(const std::string& file, const TPictureFacts& f) {
  nlohmann::json j;
  j["file"] = file;
  j["format"] = f.Format;
  j["width"] = f.Width;
  j["height"] = f.Height;
  j["exif"] = f.ExifPresent;
  j["make"] = TrimExifText(f.Make);
  j["model"] = TrimExifText(f.Model);
  j["software"] = TrimExifText(f.Software);
  j["exposureTime"] = f.ExposureTime;
  j["fNumber"] = f.FNumber;
  j["exposureProgram"] = f.ExposureProgram;
  j["iso"] = f.ISO;
  j["exposureBias"] = f.ExposureBiasValue;
  j["maxAperture"] = f.MaxApertureValue;
  j["meteringMode"] = f.MeteringMode;
  j["flash"] = f.Flash;
  j["focalLength"] = f.FocalLength;
  j["dateTimeOriginal"] = TrimExifText(f.DateTimeOriginal);
  j["makerNoteTag1"] = f.MakerNoteTag1Exists ? nlohmann::json(f.MakerNoteTag1) : nlohmann::json();
  j["comment"] = f.HasComment ? nlohmann::json(TrimExifText(f.Comment)) : nlohmann::json();
  j["bitsPerSample"] = f.BitsPerSample;
  j["samplesPerPixel"] = f.SamplesPerPixel;
  return j;
}

}  // namespace

int CmdFacts(const TArgs& args) {
  if (args.empty()) {
    return UsageError("facts");
  }
  int status = 0;
  for (const std::string& file : args) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(file, bytes)) {
      std::fprintf(stderr, "quorvex-pack facts: %s: cannot read the file\n", file.c_str());
      status = 1;
      continue;
    }
    TPicture picture = ReadPicture(bytes, kFactsDecodeSize);
    if (!picture.Facts.Decoded) {
      std::fprintf(stderr, "quorvex-pack facts: %s: not a picture the player can show\n",
                   file.c_str());
      status = 1;
      continue;
    }
    // File names need not be UTF-8: undecodable bytes are replaced rather than fatal.
    std::string line = FactsJson(file, picture.Facts)
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
  return status;
}
#else
int CmdFacts(const TArgs&) {
  std::fprintf(stderr, "quorvex-pack facts: built without the picture reader\n");
  return 1;
}
#endif

}  // namespace qv::pack
