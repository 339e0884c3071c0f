// Reading the stored image and thumbnail records of a package. Each reader owns one
// read-only cursor, so readers on different threads never share a cursor; the package
// itself is shared (the engine serialises what must be serialised).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/bytes.h"

namespace qv {

class TTinyTable;

// Where a package lies: the host file and the database's start offset in it.
struct TPackageRef {
  std::string DatabaseFile;
  int32_t StartOffset = 0;
};

// What the "Images" table holds about one stored file besides its bytes.
struct TStoredImageFacts {
  std::string FileName;  // UTF-8, as stored (may hold a Windows path)
  int64_t FileSize = 0;  // of the stored file's bytes
  double FileDateTime = 0;
  double ExifDateTime = 0;
  // The picture's stored pan and zoom (ParseMotionText reads it): "" when the show
  // has no "motion" field, that is when its slides do not move.
  std::string Motion;
};

struct TStoredImage {
  TStoredImageFacts Facts;
  TBytes Data;
};

// One record of "Thumbs": the strip's picture of an image and the facts beside it.
struct TStoredThumbnail {
  std::string FileName;
  int32_t Width = 0, Height = 0;
  int64_t FileSize = 0;
  int32_t ImageType = 0;
  TBytes Data;
};

// A cursor of its own over the "Images" table of one package.
class TImageRecordReader {
 public:
  explicit TImageRecordReader(TPackageRef package);
  ~TImageRecordReader();
  TImageRecordReader(const TImageRecordReader&) = delete;
  TImageRecordReader& operator=(const TImageRecordReader&) = delete;

  // Reads record (0-based) into out. False when the table cannot be opened or the
  // record does not exist or cannot be read (damaged, wrong password): out then holds
  // whatever facts were read before the failure. The cursor is opened on first use and
  // reopened after a failure to open. Never throws.
  bool Read(int32_t record, TStoredImage& out);

 private:
  TPackageRef FPackage;
  std::unique_ptr<TTinyTable> FTable;
};

}  // namespace qv
