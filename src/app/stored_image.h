// Reading the stored records of a package: the one reader of a record's bytes. The
// picture source's workers read pictures and thumbnails through it, the catalogue the
// strip's thumbnail records, and the builder and the maker the records of other shows
// (checked against the SHA-256 their items remember). Each reader owns one read-only
// cursor per table, so readers on different threads never share a cursor; the package
// itself is shared (the engine serialises what must be serialised).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/bytes.h"

namespace qv {

class TTinyTable;

// Where a package lies: the host file and the database's start offset in it. The file
// may also be the name of an open database (TTinyDatabase), which then knows its offset
// and password: StartOffset is 0 there.
struct TPackageRef {
  std::string DatabaseFile;
  int32_t StartOffset = 0;
  bool operator==(const TPackageRef&) const = default;
  auto operator<=>(const TPackageRef&) const = default;
};

// What the "Images" (or "Musics") table holds about one stored file besides its bytes.
struct TStoredImageFacts {
  std::string FileName;  // UTF-8, as stored (may hold a Windows path)
  int64_t FileSize = 0;  // of the stored file's bytes
  double FileDateTime = 0;
  double ExifDateTime = 0;  // "Images" only
  // The picture's stored pan and zoom (ParseMotionText reads it): "" when the show
  // has no "motion" field, that is when its slides do not move. "Images" only.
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

// Why a record could not be read.
enum class TReadFailure : uint8_t {
  None,
  Unreadable,    // no such table or file, a damaged package or record
  NoRecord,      // the table has no record of that number
  AccessDenied,  // the package is encrypted and no password of the session opens it
  Changed,       // the bytes are not those the digest asked for names
};

// Lower-case hexadecimal SHA-256 of bytes.
std::string Sha256Hex(const TBytes& bytes);

// Cursors of its own over the "Images", "Musics" and "Thumbs" tables of one package,
// each opened on first use and reopened after a failure.
class TImageRecordReader {
 public:
  // physicalOrder: record numbers count the records as they lie in the file (the order
  // a show's items are numbered in) rather than in the table's primary index order.
  explicit TImageRecordReader(TPackageRef package, bool physicalOrder = false);
  ~TImageRecordReader();
  TImageRecordReader(const TImageRecordReader&) = delete;
  TImageRecordReader& operator=(const TImageRecordReader&) = delete;

  const TPackageRef& Package() const { return FPackage; }

  // Reads record (0-based) of "Images" (of "Musics" when music) into out. With sha256
  // (hexadecimal, either case) the bytes must have that digest. False when the record
  // cannot be read (Failure says why): out then holds whatever facts were read before
  // the failure. Never throws.
  bool Read(int32_t record, TStoredImage& out, const std::string& sha256 = {}, bool music = false);
  // Reads record (0-based) of "Thumbs" into out, its blob only when withData. False
  // when it cannot be read. Never throws.
  bool ReadThumbnail(int32_t record, TStoredThumbnail& out, bool withData = true);

  // Why the last read failed (None after a success), the engine's words for it, and the
  // number of records of the table it read (-1 when that table could not be opened).
  TReadFailure Failure() const { return FFailure; }
  const std::string& FailureText() const { return FFailureText; }
  int32_t TableRecords() const { return FTableRecords; }

 private:
  // The cursor of a table (opened when it is not) standing at record, or null with
  // Failure NoRecord when the table has no such record.
  TTinyTable* Seek(std::unique_ptr<TTinyTable>& table, const char* name, int32_t record);
  // Runs read, noting why it failed.
  bool Guarded(const char* where, const std::function<bool()>& read);

  TPackageRef FPackage;
  bool FPhysicalOrder = false;
  std::unique_ptr<TTinyTable> FImages, FMusics, FThumbs;
  TReadFailure FFailure = TReadFailure::None;
  std::string FFailureText;
  int32_t FTableRecords = -1;
};

}  // namespace qv
