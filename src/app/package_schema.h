// The package's tables and fields: the names the player reads, and the schema the
// builder (and the tests' show fixture) write. Every reader and writer of a package
// takes its names from here, so they cannot drift apart.
#pragma once

#include <cstdint>
#include <vector>

#include "db/create/db_create.h"

namespace qv::package {

// Declared size of every "filename" field.
inline constexpr int32_t kFileNameSize = 255;

namespace settings {
inline constexpr const char* kTable = "Settings";
inline constexpr const char* kSettingData = "settingdata";  // the settings record
inline constexpr const char* kThumbnail = "thumbnail";      // start page picture (JPEG)
}  // namespace settings

namespace images {
inline constexpr const char* kTable = "Images";
inline constexpr const char* kFileName = "filename";
inline constexpr const char* kFileDateTime = "filedatetime";
inline constexpr const char* kExifDateTime = "exifdatetime";
inline constexpr const char* kImageData = "imagedata";
// SHA-256 of the stored file's original bytes, 64 lower-case hex digits. Written by our
// builder; the player never reads it, and shows from other builders lack it.
inline constexpr const char* kSha256 = "sha256";
// The pan and zoom of each picture (slide_motion.h's MotionText: "auto" or eight
// fractions). Present only in shows whose slides move: the field's presence is the
// show's motion mode. Readers that do not know it ignore it.
inline constexpr const char* kMotion = "motion";
}  // namespace images

namespace musics {
inline constexpr const char* kTable = "Musics";
inline constexpr const char* kFileName = "filename";
inline constexpr const char* kFileDateTime = "filedatetime";
inline constexpr const char* kMusicData = "musicdata";
inline constexpr const char* kSha256 = "sha256";
}  // namespace musics

namespace thumbs {
inline constexpr const char* kTable = "Thumbs";
inline constexpr const char* kFileName = "filename";
inline constexpr const char* kWidth = "width";
inline constexpr const char* kHeight = "height";
inline constexpr const char* kSize = "size";
inline constexpr const char* kImageType = "imagetype";
inline constexpr const char* kThumbData = "thumbdata";
}  // namespace thumbs

// Declared size of the digest fields: 64 hex digits.
inline constexpr int32_t kSha256Size = 64;
// Declared size of the "motion" field: eight numbers of at most 5 significant digits.
inline constexpr int32_t kMotionSize = 100;

// The four tables as a new package holds them. withDigests adds the "sha256" field to
// "Images" and "Musics" (last, after the fields the player reads); withMotion then adds
// the "motion" field to "Images", after everything else.
inline std::vector<TTableSpec> PackageTables(bool withDigests, bool withMotion = false) {
  std::vector<TTableSpec> tables = {
      {settings::kTable, {{settings::kSettingData, ftBlob}, {settings::kThumbnail, ftBlob}}, {}},
      {images::kTable,
       {{images::kFileName, ftString, kFileNameSize},
        {images::kFileDateTime, ftDateTime},
        {images::kExifDateTime, ftDateTime},
        {images::kImageData, ftBlob}},
       {}},
      {musics::kTable,
       {{musics::kFileName, ftString, kFileNameSize},
        {musics::kFileDateTime, ftDateTime},
        {musics::kMusicData, ftBlob}},
       {}},
      {thumbs::kTable,
       {{thumbs::kFileName, ftString, kFileNameSize},
        {thumbs::kWidth, ftInteger},
        {thumbs::kHeight, ftInteger},
        {thumbs::kSize, ftInteger},
        {thumbs::kImageType, ftInteger},
        {thumbs::kThumbData, ftBlob}},
       {}},
  };
  if (withDigests) {
    tables[1].Fields.push_back({images::kSha256, ftString, kSha256Size});
    tables[2].Fields.push_back({musics::kSha256, ftString, kSha256Size});
  }
  if (withMotion) tables[1].Fields.push_back({images::kMotion, ftString, kMotionSize});
  return tables;
}

}  // namespace qv::package
