// Arbitrary bytes through the picture reader's own parsing: format recognition, the
// JPEG header walk, the maker-note entry lookup, the EXIF facts (Exiv2 and the code
// around it) and, for small inputs, the whole reader with a fitted decode.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "picture/picture_format.h"
#include "picture/picture_jpeg_scan.h"
#include "picture/picture_makernote.h"
#include "picture/picture_metadata.h"
#include "picture/picture_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  std::string format = DetectPictureFormat(data, size);
  ScanJpegHeader(data, size);

  // The maker note: the first byte picks the enclosing byte order and whether the note's
  // position is known, the next four give that position.
  if (size >= 5) {
    std::optional<uint64_t> offset;
    if (data[0] & 2)
      offset = uint64_t(data[1]) | uint64_t(data[2]) << 8 | uint64_t(data[3]) << 16 |
               uint64_t(data[4]) << 24;
    TMakerNoteTag1 t = ReadMakerNoteTag1(data + 5, size - 5, data[0] & 1, offset);
    if (t.Values.size() > size) __builtin_trap();
  }

  TPictureFacts facts;
  TTiffHints hints;
  ReadPictureMetadata(data, size, format, facts, hints);
  ReadExifBlock(data, size, facts);
  if (facts.MakerNoteTag1.size() > size) __builtin_trap();

  if (size <= 64 * 1024) {
    TPicture p =
        ReadPicture(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)),
                    QSize(64, 64));
    if (p.Image.isNull() || p.Image.width() > 64 || p.Image.height() > 64) __builtin_trap();
  }
  return 0;
}
