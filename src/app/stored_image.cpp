#include "app/stored_image.h"

#include "app/package_schema.h"
#include "base/failure_guard.h"
#include "db/table.h"

namespace qv {

TImageRecordReader::TImageRecordReader(TPackageRef package) : FPackage(std::move(package)) {}

TImageRecordReader::~TImageRecordReader() {
  // Closing a cursor over a read-only package loses nothing.
  SwallowFailures([&] {
    if (FTable) FTable->Close();
  });
}

bool TImageRecordReader::Read(int32_t record, TStoredImage& out) {
  out = TStoredImage();
  return SwallowFailuresOr(false, "TImageRecordReader::Read", [&] {
    if (!FTable || !FTable->Active()) {
      FTable = std::make_unique<TTinyTable>();
      FTable->SetDatabaseName(FPackage.DatabaseFile);
      FTable->SetKestrinStartOffSet(FPackage.StartOffset);
      FTable->SetTableName(package::images::kTable);
      FTable->SetReadOnly(true);
      FTable->Open();
    }
    const int recNo = record + 1;
    if (record < 0) return false;
    FTable->SetRecNo(recNo);
    // The cursor ignores a record number it does not have; another record's facts must
    // not be taken for this one.
    if (FTable->RecNo() != recNo) return false;
    TTinyTable& t = *FTable;
    out.Facts.FileName = t.FieldByName(package::images::kFileName).AsString();
    out.Facts.FileDateTime = t.FieldByName(package::images::kFileDateTime).AsDateTime();
    out.Facts.ExifDateTime = t.FieldByName(package::images::kExifDateTime).AsDateTime();
    if (TField* motion = t.FindField(package::images::kMotion))
      out.Facts.Motion = motion->AsString();
    auto stream = t.CreateBlobStream(t.FieldByName(package::images::kImageData), bmRead);
    out.Data = stream->Bytes();
    out.Facts.FileSize = int64_t(out.Data.size());
    return true;
  });
}

}  // namespace qv
