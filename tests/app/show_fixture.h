// Builds shows for the tests: host bytes, then a package database holding the tables
// the player reads ("Settings", "Images", "Musics", "Thumbs"), then the trailer.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/package_check.h"
#include "app/settings_record.h"
#include "db/database.h"
#include "base/date_time.h"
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
  // A positive Width or a non-empty ThumbData is enough to fill the record. With neither, the
  // image still gets a "Thumbs" row, but it holds only the name.
  TBytes ThumbData;
};

struct TShowSpec {
  // The default spec carries a decodable record, so WriteShow(path, {}) gives a show whose
  // settings load. An engaged but empty value differs from none: it writes a row with an empty
  // blob.
  std::optional<TBytes> SettingData = WriteSettingsRecord(TSSExeSettings{});  // none: no record
  TBytes Thumbnail;
  std::vector<TStoredFile> Images;
  std::vector<TStoredFile> Musics;
  bool WithMusicTable = true;
  // Also the package's start offset, and cast to int32_t, so it must fit in one.
  size_t HostSize = 1000;
  std::string Password;  // encrypts the database (Blowfish) when not empty
};

inline TBytes Bytes(const std::string& s) {
  return TBytes(s.begin(), s.end());
}

// The encoder's result is dereferenced unchecked, so the arguments must form a real date and time.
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
  // Only "Images" starts from these columns. "Musics" spells out its own because it has no
  // "exifdatetime".
  const std::vector<TFieldSpec> media = {
      {"filename", ftString, 255}, {"filedatetime", ftDateTime}, {"exifdatetime", ftDateTime}};
  db.Tables.push_back({"Settings", {{"settingdata", ftBlob}, {"thumbnail", ftBlob}}, {}});
  TTableSpec images{"Images", media, {}};
  images.Fields.push_back({"imagedata", ftBlob});
  db.Tables.push_back(images);
  if (schema.WithMusicTable)
    db.Tables.push_back(
        {"Musics",
         {{"filename", ftString, 255}, {"filedatetime", ftDateTime}, {"musicdata", ftBlob}},
         {}});
  db.Tables.push_back({"Thumbs",
                       {{"filename", ftString, 255},
                        {"width", ftInteger},
                        {"height", ftInteger},
                        {"size", ftInteger},
                        {"imagetype", ftInteger},
                        {"thumbdata", ftBlob}},
                       {}});
  const std::string image = path + ".db";
  CreateDatabaseFile(image, db);
  // The records below are appended to a database that is already encrypted, so the default session
  // must know the password before the first append.
  if (!schema.Password.empty()) Sessions().DefaultSession().AddPassword(schema.Password);
  // Without a record the table exists but has no rows, which is not the same as a row with an
  // empty blob.
  if (schema.SettingData)
    AppendRecords(image, "Settings", 1, [&](TTinyTable& t, int) {
      SetBlob(t, "settingdata", *schema.SettingData);
      SetBlob(t, "thumbnail", schema.Thumbnail);
    });
  AppendRecords(image, "Images", int(schema.Images.size()), [&](TTinyTable& t, int i) {
    const TStoredFile& f = schema.Images[size_t(i)];
    t.FieldByName("filename").SetAsString(f.Name);
    t.FieldByName("filedatetime").SetAsDateTime(f.FileDateTime);
    t.FieldByName("exifdatetime").SetAsDateTime(f.ExifDateTime);
    SetBlob(t, "imagedata", f.Data);
  });
  // One row per image, in the order of "Images".
  AppendRecords(image, "Thumbs", int(schema.Images.size()), [&](TTinyTable& t, int i) {
    const TStoredFile& f = schema.Images[size_t(i)];
    t.FieldByName("filename").SetAsString(f.Name);
    if (f.Width > 0 || !f.ThumbData.empty()) {
      t.FieldByName("width").SetAsInteger(f.Width);
      t.FieldByName("height").SetAsInteger(f.Height);
      t.FieldByName("size").SetAsInteger(int32_t(f.Data.size()));
      t.FieldByName("imagetype").SetAsInteger(f.ImageType);
      SetBlob(t, "thumbdata", f.ThumbData);
    }
  });
  if (schema.WithMusicTable)
    AppendRecords(image, "Musics", int(schema.Musics.size()), [&](TTinyTable& t, int i) {
      const TStoredFile& f = schema.Musics[size_t(i)];
      t.FieldByName("filename").SetAsString(f.Name);
      t.FieldByName("filedatetime").SetAsDateTime(f.FileDateTime);
      SetBlob(t, "musicdata", f.Data);
    });
  // Forget the password, so that a test opening the show has to supply it again. This clears every
  // password in the default session, including those the caller added.
  if (!schema.Password.empty()) Sessions().DefaultSession().RemoveAllPasswords();

  // Layout of the finished show: with the default HostSize, bytes 0 to 999 are filler, the
  // database starts at byte 1000, and the trailer is the last 8 bytes.
  TBytes show(schema.HostSize, 0x90);
  TBytes package = ReadFileBytes(image);
  // The database file is only a stepping stone. Its bytes are already in memory, and removing it
  // leaves just the show in the caller's folder.
  std::remove(image.c_str());
  show.insert(show.end(), package.begin(), package.end());
  uint8_t trailer[8];
  MakeTrailer(int32_t(schema.HostSize), trailer);
  show.insert(show.end(), trailer, trailer + 8);
  WriteFileBytes(path, show);
  return int32_t(schema.HostSize);
}

}  // namespace qv::test
