#include "tools/show_project.h"

#include <filesystem>

#include "app/package_schema.h"
#include "app/settings_record.h"
#include "app/slide_motion.h"
#include "db/database.h"
#include "db/table.h"
#include "tools/pack_open.h"

namespace qv::pack {

project::TProject ProjectFromShow(const std::string& showPath,
                                  const std::optional<std::string>& password) {
  namespace fs = std::filesystem;
  const std::string show = fs::absolute(showPath).lexically_normal().string();
  TOpenOptions opt;
  opt.File = show;
  opt.Package = true;
  opt.Password = password;
  std::unique_ptr<TTinyDatabase> db = OpenPackageDatabase(opt);

  project::TProject p;
  p.Package.Compress = db->Compressed();
  p.Package.Encrypted = db->Encrypted();
  if (p.Package.Encrypted) {
    p.Package.Cipher = db->EncryptionName();
    p.Package.Mode = db->CipherMode();
  }
  auto open = [&](const char* name, TTinyTable& t) {
    t.SetDatabaseName(db->DatabaseName());
    t.SetTableName(name);
    t.SetPhysicalOrder(true);
    t.SetReadOnly(true);
    t.Open();
  };
  {
    // The settings the player uses: the first record in the table's own order.
    TTinyTable t;
    t.SetDatabaseName(db->DatabaseName());
    t.SetTableName(package::settings::kTable);
    t.SetReadOnly(true);
    t.Open();
    if (!t.Eof())
      p.Settings = ReadSettingsRecord(
          t.CreateBlobStream(t.FieldByName(package::settings::kSettingData), bmRead)->Bytes());
  }
  auto items = [&](const char* table, const char* nameField, const char* dataField,
                   const char* dateField, const char* exifField, const char* shaField,
                   const char* motionField, std::vector<project::TItem>& out) {
    TTinyTable t;
    open(table, t);
    // A show whose pictures move has the "motion" field; each value is the picture's own
    // move, or the default move where it is "auto" or cannot be read.
    TField* motion = motionField ? t.FindField(motionField) : nullptr;
    if (motion) p.Package.Motion = TMotionMode::Gentle;
    int32_t record = 0;
    for (t.First(); !t.Eof(); t.Next(), ++record) {
      project::TItem it;
      it.Show = show;
      it.Record = record;
      it.StoredName = t.FieldByName(nameField).AsString();
      // Older shows have no SHA-256 column: the record is then taken as it is.
      if (TField* sha = t.FindField(shaField)) it.Sha256 = sha->AsString();
      it.Size = t.CreateBlobStream(t.FieldByName(dataField), bmRead)->Size();
      it.FileDateTime = t.FieldByName(dateField).AsDateTime();
      if (TField* exif = exifField ? t.FindField(exifField) : nullptr)
        it.TakenDateTime = exif->AsDateTime();
      if (motion) it.Motion = ParseMotionText(motion->AsString());
      out.push_back(std::move(it));
    }
  };
  items(package::images::kTable, package::images::kFileName, package::images::kImageData,
        package::images::kFileDateTime, package::images::kExifDateTime, package::images::kSha256,
        package::images::kMotion, p.Pictures);
  items(package::musics::kTable, package::musics::kFileName, package::musics::kMusicData,
        package::musics::kFileDateTime, nullptr, package::musics::kSha256, nullptr, p.Music);
  return p;
}

}  // namespace qv::pack
