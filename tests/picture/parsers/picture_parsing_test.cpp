// The hand-written parts of the picture reader on made-up input: the maker-note entry 1
// lookup, the JPEG header walk and the format recognition.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "picture/picture_format.h"
#include "picture/picture_jpeg_scan.h"
#include "picture/picture_makernote.h"

namespace qv {
namespace {

// A maker note: a directory of (tag, type, count, value-or-offset) entries in the given
// byte order, then a data area. Offsets are written as given.
struct TNote {
  bool Big = false;
  TBytes Bytes{};
  void U16(uint16_t v) {
    if (Big)
      Bytes.insert(Bytes.end(), {uint8_t(v >> 8), uint8_t(v)});
    else
      Bytes.insert(Bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
  }
  void U32(uint32_t v) {
    if (Big) {
      U16(uint16_t(v >> 16));
      U16(uint16_t(v));
    } else {
      U16(uint16_t(v));
      U16(uint16_t(v >> 16));
    }
  }
  void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    U16(tag), U16(type), U32(count), U32(value);
  }
};

// Entry 1 with four 16-bit values 10, 20, 30, 40 stored after a 2-entry directory, its
// offset counted from a TIFF header `base` bytes before the note.
TNote CanonLike(bool big, uint32_t base) {
  TNote n{big};
  n.U16(2);
  n.Entry(1, 3, 4, base + 30);  // 2 + 2 * 12 + 4 = 30: right after the directory
  n.Entry(4, 3, 1, 7);
  n.U32(0);
  for (uint16_t v : {10, 20, 30, 40}) n.U16(v);
  return n;
}

TEST(MakerNote, FindsEntryOneWhereverTheNoteWasMoved) {
  const std::vector<uint16_t> expected = {10, 20, 30, 40};
  struct TCase {
    const char* Name;
    TNote Note;
    bool ParentBig;
    std::optional<uint64_t> Offset;
  };
  TNote footer = CanonLike(false, 900);  // written at 900, now somewhere else
  footer.Bytes.insert(footer.Bytes.end(), {'I', 'I', '*', 0, 0x84, 0x03, 0, 0});  // 900
  std::vector<TCase> cases = {
      {"at its own position", CanonLike(false, 500), false, 500},
      {"big-endian", CanonLike(true, 500), true, 500},
      {"moved, Canon footer", footer, false, 300},
      {"moved, no footer", CanonLike(false, 900), false, 300},
      {"position unknown", CanonLike(false, 900), false, std::nullopt},
      {"little-endian note in big-endian EXIF", CanonLike(false, 900), true, 200},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMakerNoteTag1 t =
        ReadMakerNoteTag1(c.Note.Bytes.data(), c.Note.Bytes.size(), c.ParentBig, c.Offset);
    EXPECT_TRUE(t.Exists);
    EXPECT_EQ(t.Values, expected);
  }
}

TEST(MakerNote, RejectsWhatIsNoSixteenBitEntryOne) {
  TNote inlineTwo{false};  // two values fit in the entry itself
  inlineTwo.U16(1);
  inlineTwo.Entry(1, 8, 2, 0xFFFE0005);
  inlineTwo.U32(0);
  TMakerNoteTag1 t = ReadMakerNoteTag1(inlineTwo.Bytes.data(), inlineTwo.Bytes.size(), false, 0);
  ASSERT_TRUE(t.Exists);
  EXPECT_EQ(t.Values, (std::vector<uint16_t>{5, 0xFFFE}));

  auto note = [](uint16_t type, uint32_t count, uint32_t offset) {
    TNote n{false};
    n.U16(1);
    n.Entry(1, type, count, offset);
    n.U32(0);
    n.Bytes.resize(n.Bytes.size() + 16);
    return n.Bytes;
  };
  const struct {
    const char* Name;
    TBytes Bytes;
  } cases[] = {
      {"text entry", note(2, 8, 18)},
      {"32-bit values", note(4, 4, 18)},
      {"values past the end", note(3, 100, 18)},
      {"count near 2^32", note(3, 0xFFFFFFFF, 18)},
      {"nikon header", TBytes{'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0, 'I', 'I', '*', 0}},
      {"empty", TBytes{}},
      {"one byte", TBytes{1}},
      {"zero entries", TBytes{0, 0, 0, 0, 0, 0}},
      {"no entry 1", TBytes{1, 0, 2, 0, 3, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (bool big : {false, true}) {
      TMakerNoteTag1 r = ReadMakerNoteTag1(c.Bytes.data(), c.Bytes.size(), big, 100);
      EXPECT_FALSE(r.Exists);
      EXPECT_TRUE(r.Values.empty());
    }
  }
}

TEST(JpegScan, ReadsFrameAndFirstCommentAndStopsAtDamage) {
  TBytes jpeg = {0xFF, 0xD8,                               // SOI
                 0xFF, 0xFE, 0x00, 0x05, 'a',  0x00, 'b',  // COM "a\0b"
                 0xFF, 0xFF, 0xFE, 0x00, 0x03, 'z',        // fill byte, second COM
                 0xFF, 0xC2, 0x00, 0x0B, 12,   0,    8,    0,    8,
                 4,    1,    0x11, 0,                                   // SOF2, 12-bit, 4 comps
                 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xFE, 0x00, 0x03, 'x'};  // SOS ends the walk
  TJpegHeader h = ScanJpegHeader(jpeg.data(), jpeg.size());
  EXPECT_TRUE(h.HasComment);
  EXPECT_EQ(h.Comment, std::string("a\0b", 3));
  EXPECT_EQ(h.Precision, 12);
  EXPECT_EQ(h.Components, 4);

  // A segment running past the end, or bytes where a marker belongs, end the walk.
  TBytes overlong = {0xFF, 0xD8, 0xFF, 0xFE, 0x40, 0x00, 'a'};
  EXPECT_FALSE(ScanJpegHeader(overlong.data(), overlong.size()).HasComment);
  TBytes noMarker = {0xFF, 0xD8, 0x12, 0xFF, 0xFE, 0x00, 0x03, 'a'};
  EXPECT_FALSE(ScanJpegHeader(noMarker.data(), noMarker.size()).HasComment);
  TBytes shortLength = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x01, 0xFF, 0xFE, 0x00, 0x03, 'a'};
  EXPECT_FALSE(ScanJpegHeader(shortLength.data(), shortLength.size()).HasComment);
}

TEST(PictureFormat, RecognisesSignatures) {
  auto bytes = [](std::string s) {
    s.resize(std::max<size_t>(s.size(), 64), '\x01');
    return s;
  };
  const struct {
    std::string Data;
    const char* Format;
  } cases[] = {
      {bytes(std::string("II\x1A\0\0\0HEAPCCDR", 14)), "crw"},
      {bytes(std::string("II*\0\x10\0\0\0CR\x02\0", 12)), "cr2"},
      {bytes(std::string("II*\0\x08\0\0\0", 8)), "tiff"},
      {bytes(std::string("MM\0*\0\0\0\x08", 8)), "tiff"},
      {bytes(std::string("IIRO\x08\0\0\0", 8)), "orf"},
      {bytes("FUJIFILMCCD-RAW 0201"), "raf"},
      {bytes(std::string("\0MRM\0\0", 6)), "mrw"},
      {bytes(std::string("IIU\0\x08\0\0\0", 8)), "rw2"},
      {bytes(std::string("\0\0\0\x18"
                         "ftypheic\0\0\0\0mif1heic",
                         24)),
       "heif"},
      {bytes(std::string("\0\0\0\x1C"
                         "ftypavif\0\0\0\0avifmif1miaf",
                         28)),
       "avif"},
      {bytes(std::string("\0\0\0\x14"
                         "ftypqt  \0\0\0\0qt  ",
                         20)),
       "mov"},
      {bytes(std::string("RIFF\x10\0\0\0AVI LIST", 16)), "avi"},
      {bytes(std::string("\0\0\x01\xBA", 4)), "mpeg"},
      {bytes("\x30\x26\xB2\x75\x8E\x66\xCF\x11"), "wmv"},
      {bytes("%PDF-1.7"), "pdf"},
      {bytes("%!PS-Adobe-3.0"), "ps"},
      {bytes("P4\n8 8\n"), "pbm"},
      {"P7\n", ""},
      {"BM", ""},  // too short for a bitmap header
      {std::string(64, '\0'), ""},
  };
  for (auto& c : cases) {
    EXPECT_EQ(DetectPictureFormat(reinterpret_cast<const uint8_t*>(c.Data.data()), c.Data.size()),
              c.Format)
        << c.Data.substr(0, 12);
  }
  EXPECT_EQ(DetectPictureFormat(nullptr, 0), "");
}

}  // namespace
}  // namespace qv
