#include "app/stored_image.h"

#include <gcrypt.h>

#include <cctype>

#include "app/package_schema.h"
#include "base/failure_guard.h"
#include "db/database.h"
#include "db/modules/gcrypt_init.h"
#include "db/table.h"

namespace qv {

std::string Sha256Hex(const TBytes& bytes) {
  EnsureGcrypt();
  unsigned char digest[32];
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest, bytes.data(), bytes.size());
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : digest) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

TImageRecordReader::TImageRecordReader(TPackageRef package, bool physicalOrder)
    : FPackage(std::move(package)), FPhysicalOrder(physicalOrder) {}

TImageRecordReader::~TImageRecordReader() {
  // Closing a cursor over a read-only package loses nothing.
  for (auto* t : {&FImages, &FMusics, &FThumbs})
    SwallowFailures([&] {
      if (*t) (*t)->Close();
    });
}

TTinyTable* TImageRecordReader::Seek(std::unique_ptr<TTinyTable>& table, const char* name,
                                     int32_t record) {
  FTableRecords = -1;
  if (!table || !table->Active()) {
    table = std::make_unique<TTinyTable>();
    table->SetDatabaseName(FPackage.DatabaseFile);
    table->SetKestrinStartOffSet(FPackage.StartOffset);
    table->SetTableName(name);
    table->SetPhysicalOrder(FPhysicalOrder);
    table->SetReadOnly(true);
    table->Open();
  }
  FTableRecords = table->RecordCount();
  // The cursor ignores a record number it does not have; another record's facts must
  // not be taken for this one.
  const int recNo = record + 1;
  if (record >= 0 && record < table->RecordCount()) {
    table->SetRecNo(recNo);
    if (table->RecNo() == recNo) return table.get();
  }
  FFailure = TReadFailure::NoRecord;
  return nullptr;
}

bool TImageRecordReader::Guarded(const char* where, const std::function<bool()>& read) {
  FFailure = TReadFailure::None;
  FFailureText.clear();
  bool ok = false;
  // A failure of the engine is swallowed here (the caller learns why through Failure); a
  // record that is missing or changed is no failure of the program.
  SwallowFailures(where, [&] {
    try {
      ok = read();
    } catch (const EAccessDenied& e) {
      FFailure = TReadFailure::AccessDenied;
      FFailureText = e.what();
      throw;
    } catch (const std::exception& e) {
      FFailure = TReadFailure::Unreadable;
      FFailureText = e.what();
      throw;
    }
  });
  if (!ok && FFailure == TReadFailure::None) FFailure = TReadFailure::Unreadable;
  return ok;
}

bool TImageRecordReader::Read(int32_t record, TStoredImage& out, const std::string& sha256,
                              bool music) {
  out = TStoredImage();
  const bool ok = Guarded("TImageRecordReader::Read", [&] {
    TTinyTable* at = music ? Seek(FMusics, package::musics::kTable, record)
                           : Seek(FImages, package::images::kTable, record);
    if (!at) return false;
    TTinyTable& t = *at;
    if (music) {
      out.Facts.FileName = t.FieldByName(package::musics::kFileName).AsString();
      out.Facts.FileDateTime = t.FieldByName(package::musics::kFileDateTime).AsDateTime();
    } else {
      out.Facts.FileName = t.FieldByName(package::images::kFileName).AsString();
      out.Facts.FileDateTime = t.FieldByName(package::images::kFileDateTime).AsDateTime();
      out.Facts.ExifDateTime = t.FieldByName(package::images::kExifDateTime).AsDateTime();
      if (TField* motion = t.FindField(package::images::kMotion))
        out.Facts.Motion = motion->AsString();
    }
    const char* data = music ? package::musics::kMusicData : package::images::kImageData;
    out.Data = t.CreateBlobStream(t.FieldByName(data), bmRead)->Bytes();
    out.Facts.FileSize = int64_t(out.Data.size());
    if (sha256.empty()) return true;
    std::string want = sha256;
    for (char& c : want) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (Sha256Hex(out.Data) == want) return true;
    FFailure = TReadFailure::Changed;
    return false;
  });
  // Bytes that are not the ones asked for are not handed out.
  if (!ok) out.Data = TBytes();
  return ok;
}

bool TImageRecordReader::ReadThumbnail(int32_t record, TStoredThumbnail& out, bool withData) {
  out = TStoredThumbnail();
  return Guarded("TImageRecordReader::ReadThumbnail", [&] {
    TTinyTable* at = Seek(FThumbs, package::thumbs::kTable, record);
    if (!at) return false;
    TTinyTable& t = *at;
    out.FileName = t.FieldByName(package::thumbs::kFileName).AsString();
    out.Width = t.FieldByName(package::thumbs::kWidth).AsInteger();
    out.Height = t.FieldByName(package::thumbs::kHeight).AsInteger();
    out.FileSize = t.FieldByName(package::thumbs::kSize).AsInteger();
    out.ImageType = t.FieldByName(package::thumbs::kImageType).AsInteger();
    if (withData)
      out.Data = t.CreateBlobStream(t.FieldByName(package::thumbs::kThumbData), bmRead)->Bytes();
    return true;
  });
}

}  // namespace qv
