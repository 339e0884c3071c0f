// Builds shows for the tests: host bytes, then a package database holding the tables
// the player reads ("Settings", "Images", "Musics", "Thumbs"), then the trailer.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/package_check.h"
#include "app/package_schema.h"
#include "app/settings_record.h"
#include "base/date_time.h"
#include "db/database.h"
#include "support/db_fixture.h"

namespace qv::test {

struct TStoredFile {
  std::string Name;  // UTF-8; stored in code page 936
  double FileDateTime = 0;
  TBytes Data;
  double ExifDateTime = 0;
  // The image's "Thumbs" record besides its name, written when Width or ThumbData is set
  // ("size" is then the size of Data).
  int Width = 0, Height = 0, ImageType = 0;
  TBytes ThumbData{};
  // The image's stored pan and zoom, written when the show has the "motion" field.
  std::string Motion{};
};

struct TShowSpec {
  std::optional<TBytes> SettingData = WriteSettingsRecord(TSSExeSettings{});  // none: no record
  TBytes Thumbnail;
  std::vector<TStoredFile> Images;
  std::vector<TStoredFile> Musics;
  bool WithMusicTable = true;
  size_t HostSize = 1000;
  std::string Password;  // encrypts the database (Blowfish) when not empty
  bool WithMotion = false;  // "Images" gets the "motion" field: the slides move
};

inline TBytes Bytes(const std::string& s) {
  return TBytes(s.begin(), s.end());
}

inline double LocalTime(int y, int mo, int d, int h, int mi, int s) {
  return *EncodeDateTime({y, mo, d, h, mi, s, 0});
}

// Writes the show to path and returns the package's start offset.
inline int32_t WriteShow(const std::string& path, const TShowSpec& schema) {
  TDatabaseSchema db;
  if (!schema.Password.empty()) {
    db.Encrypted = true;
    db.EncryptAlgo = "Blowfish";
    db.Password = schema.Password;
  }
  db.Tables = package::PackageTables(false, schema.WithMotion);
  if (!schema.WithMusicTable)
    std::erase_if(db.Tables, [](const TTableSpec& t) { return t.Name == package::musics::kTable; });
  const std::string image = path + ".db";
  CreateDatabaseFile(image, db);
  if (!schema.Password.empty()) Sessions().DefaultSession().AddPassword(schema.Password);
  if (schema.SettingData)
    AppendRecords(image, package::settings::kTable, 1, [&](TTinyTable& t, int) {
      SetBlob(t, package::settings::kSettingData, *schema.SettingData);
      SetBlob(t, package::settings::kThumbnail, schema.Thumbnail);
    });
  AppendRecords(image, package::images::kTable, int(schema.Images.size()),
                [&](TTinyTable& t, int i) {
                  const TStoredFile& f = schema.Images[size_t(i)];
                  t.FieldByName(package::images::kFileName).SetAsString(f.Name);
                  t.FieldByName(package::images::kFileDateTime).SetAsDateTime(f.FileDateTime);
                  t.FieldByName(package::images::kExifDateTime).SetAsDateTime(f.ExifDateTime);
                  SetBlob(t, package::images::kImageData, f.Data);
                  if (schema.WithMotion)
                    t.FieldByName(package::images::kMotion).SetAsString(f.Motion);
                });
  AppendRecords(
      image, package::thumbs::kTable, int(schema.Images.size()), [&](TTinyTable& t, int i) {
        const TStoredFile& f = schema.Images[size_t(i)];
        t.FieldByName(package::thumbs::kFileName).SetAsString(f.Name);
        if (f.Width > 0 || !f.ThumbData.empty()) {
          t.FieldByName(package::thumbs::kWidth).SetAsInteger(f.Width);
          t.FieldByName(package::thumbs::kHeight).SetAsInteger(f.Height);
          t.FieldByName(package::thumbs::kSize).SetAsInteger(int32_t(f.Data.size()));
          t.FieldByName(package::thumbs::kImageType).SetAsInteger(f.ImageType);
          SetBlob(t, package::thumbs::kThumbData, f.ThumbData);
        }
      });
  if (schema.WithMusicTable)
    AppendRecords(image, package::musics::kTable, int(schema.Musics.size()),
                  [&](TTinyTable& t, int i) {
                    const TStoredFile& f = schema.Musics[size_t(i)];
                    t.FieldByName(package::musics::kFileName).SetAsString(f.Name);
                    t.FieldByName(package::musics::kFileDateTime).SetAsDateTime(f.FileDateTime);
                    SetBlob(t, package::musics::kMusicData, f.Data);
                  });
  if (!schema.Password.empty()) Sessions().DefaultSession().RemoveAllPasswords();

  TBytes show(schema.HostSize, 0x90);
  TBytes package = ReadFileBytes(image);
  std::remove(image.c_str());
  show.insert(show.end(), package.begin(), package.end());
  uint8_t trailer[8];
  MakeTrailer(int32_t(schema.HostSize), trailer);
  show.insert(show.end(), trailer, trailer + 8);
  WriteFileBytes(path, show);
  return int32_t(schema.HostSize);
}

}  // namespace qv::test
