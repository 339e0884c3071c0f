/*
 * Names a file's format by trying signatures in a fixed order, where the first match wins, so
 * moving a check can change results. Distinct signatures come first. Formats with a short
 * signature or none are tried at the end, where the plausibility of the header fields decides. The
 * checks test the length before they read; LE16 alone leaves that to its caller.
 */
#include "picture/picture_format.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// The length n is passed in because many signatures contain zero bytes, which would end a C string
// early.
bool StartsWith(const uint8_t* data, size_t size, const void* magic, size_t n, size_t at = 0) {
  return size >= at + n && std::memcmp(data + at, magic, n) == 0;
}

// Low byte first, whatever the machine's byte order or the alignment of p: 0x80 0x02 gives 0x0280,
// which is 640.
uint16_t LE16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}

// Netpbm: "P1".."P6" followed by white space.
std::string Netpbm(const uint8_t* d, size_t n) {
  if (n < 3 || d[0] != 'P' || d[1] < '1' || d[1] > '6') return {};
  // strchr also finds the terminating zero of its list, so a zero byte has to be refused
  // separately.
  if (!std::strchr(" \t\r\n", d[2]) || d[2] == 0) return {};
  switch (d[1]) {
    case '1':
    case '4':
      return "pbm";
    case '2':
    case '5':
      return "pgm";
    default:
      return "ppm";
  }
}

bool IsPcx(const uint8_t* d, size_t n) {
  // Manufacturer 10, a known version, RLE or raw encoding, a usual bit depth, and a
  // window whose right and bottom edges do not come before its left and top.
  if (n < 128 || d[0] != 0x0A) return false;
  if (!(d[1] == 0 || (d[1] >= 2 && d[1] <= 5)) || d[2] > 1) return false;
  if (d[3] != 1 && d[3] != 2 && d[3] != 4 && d[3] != 8) return false;
  // The edges are inclusive, so equal values mean one pixel, and 0 to 639 is a width of 640.
  return LE16(d + 8) >= LE16(d + 4) && LE16(d + 10) >= LE16(d + 6);
}

// WBMP type 0: type and fixed header bytes 0, then width and height as multi-byte
// integers, then exactly the rows of bits (a trailing byte or two is tolerated).
bool IsWbmp(const uint8_t* d, size_t n) {
  if (n < 4 || d[0] != 0 || d[1] != 0) return false;
  size_t pos = 2;
  uint32_t dims[2] = {0, 0};
  for (uint32_t& v : dims) {
    for (int i = 0;; ++i) {
      // At most four bytes of 7 bits each, so v cannot overflow. A set high bit means another byte
      // follows: 0x81 0x00 gives 1 * 128 + 0 = 128.
      if (pos >= n || i >= 4) return false;
      uint8_t b = d[pos++];
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    if (v == 0 || v > 65535) return false;
  }
  // Rows fill whole bytes: 10 x 3 pixels take 2 * 3 = 6 bytes, so with a 4-byte header only files
  // of 10 to 12 bytes pass. This length test carries most of the weight, as the fixed header is
  // just two zeros.
  uint64_t bits = uint64_t((dims[0] + 7) / 8) * dims[1];
  return n >= pos + bits && n <= pos + bits + 2;
}

// TGA has no signature: version 2 files end with one, older ones are recognised by a
// plausible header (as the last check, after every format that has a signature).
bool IsTga(const uint8_t* d, size_t n) {
  static const char kFooter[] = "TRUEVISION-XFILE.";
  // The 18 bytes compared include the string's terminating zero. The file must have room for the
  // 18-byte header and the 26-byte footer.
  if (n >= 18 + 26 && std::memcmp(d + n - 18, kFooter, 18) == 0) return true;
  if (n < 18) return false;
  uint8_t mapType = d[1], type = d[2], depth = d[16];
  if (mapType > 1) return false;
  if (!(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11)) return false;
  // Types 1 and 9 are the colour-mapped ones, plain and run-length coded: they must come with a
  // map, and the other types must come without.
  if ((type == 1 || type == 9) != (mapType == 1)) return false;
  if (mapType == 1) {
    uint8_t mapDepth = d[7];
    if (mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32) return false;
  }
  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
  return LE16(d + 12) > 0 && LE16(d + 14) > 0 && (d[17] & 0xC0) == 0;
}

// HEIF and AVIF (ISO base media files with an image brand).
std::string Heif(const uint8_t* d, size_t n) {
  if (n < 12 || std::memcmp(d + 4, "ftyp", 4) != 0) return {};
  // The cap keeps the conversion to int in range for huge files. Brands listed beyond byte 64 are
  // not looked at.
  int len = int(std::min<size_t>(n, 64));
  heif_filetype_result r = heif_check_filetype(d, len);
  // A file libheif recognises but cannot decode still gets its name here; recognition does not
  // promise that decoding works.
  if (r != heif_filetype_yes_supported && r != heif_filetype_yes_unsupported) return {};
  heif_brand2 brand = heif_read_main_brand(d, len);
  if (brand == heif_fourcc('a', 'v', 'i', 'f') || brand == heif_fourcc('a', 'v', 'i', 's'))
    return "avif";
  return "heif";
}

}  // namespace

std::string DetectPictureFormat(const uint8_t* d, size_t n) {
  if (!d || n < 2) return {};
  if (StartsWith(d, n, "\xFF\xD8\xFF", 3)) return "jpeg";
  if (StartsWith(d, n, "\x89PNG\r\n\x1A\n", 8)) return "png";
  if (StartsWith(d, n, "GIF87a", 6) || StartsWith(d, n, "GIF89a", 6)) return "gif";
  if (StartsWith(d, n, "II\x1A\0\0\0HEAPCCDR", 14)) return "crw";
  if (StartsWith(d, n, "IIRO\x08\0\0\0", 8) || StartsWith(d, n, "IIRS\x08\0\0\0", 8) ||
      StartsWith(d, n, "MMOR\0\0\0\x08", 8))
    return "orf";
  if (StartsWith(d, n, "IIU\0\x08\0\0\0", 8)) return "rw2";
  if (StartsWith(d, n, "II*\0", 4) || StartsWith(d, n, "MM\0*", 4)) {
    // CR2 is a TIFF file with an extra mark at byte 8, so it must be told apart before "tiff" is
    // returned.
    if (StartsWith(d, n, "CR\x02", 3, 8)) return "cr2";
    return "tiff";
  }
  if (StartsWith(d, n, "FUJIFILMCCD-RAW ", 16)) return "raf";
  if (StartsWith(d, n, "\0MRM", 4)) return "mrw";
  if (StartsWith(d, n, "8BPS\0\x01", 6) || StartsWith(d, n, "8BPS\0\x02", 6)) return "psd";
  if (StartsWith(d, n, "\0\0\0\x0CjP  \r\n\x87\n", 12)) return "jp2";
  if (StartsWith(d, n, "\xFF\x4F\xFF\x51", 4)) return "j2k";
  if (StartsWith(d, n, "RIFF", 4)) {
    if (StartsWith(d, n, "WEBP", 4, 8)) return "webp";
    if (StartsWith(d, n, "AVI ", 4, 8)) return "avi";
  }
  std::string heif = Heif(d, n);
  if (!heif.empty()) return heif;
  // Whatever has an ftyp box but was not taken as an image by Heif counts as a movie, so this must
  // stay after that call.
  if (StartsWith(d, n, "ftyp", 4, 4)) return "mov";
  if (StartsWith(d, n, "moov", 4, 4) || StartsWith(d, n, "mdat", 4, 4) ||
      StartsWith(d, n, "wide", 4, 4))
    return "mov";
  if (StartsWith(d, n, "\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8)) return "wmv";
  if (StartsWith(d, n, "\0\0\x01\xBA", 4) || StartsWith(d, n, "\0\0\x01\xB3", 4)) return "mpeg";
  if (StartsWith(d, n, "%PDF-", 5)) return "pdf";
  if (StartsWith(d, n, "%!PS", 4) || StartsWith(d, n, "\xC5\xD0\xD3\xC6", 4)) return "ps";
  if (StartsWith(d, n, "\xD7\xCD\xC6\x9A", 4)) return "wmf";
  // A metafile without the placeable header checked above: its version is 0x0100 or 0x0300, low
  // byte first, so d[5] is 1 or 3, and the header is 18 bytes long.
  if ((StartsWith(d, n, "\x01\0\x09\0\0", 5) || StartsWith(d, n, "\x02\0\x09\0\0", 5)) && n >= 18 &&
      (d[5] == 1 || d[5] == 3))
    return "wmf";
  if (StartsWith(d, n, "\x01\0\0\0", 4) && StartsWith(d, n, " EMF", 4, 40)) return "emf";
  // The 6-byte header must name at least one entry, and the 16-byte directory entries must all be
  // present: 3 entries need 54 bytes.
  if (n >= 6 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0 &&
      LE16(d + 4) > 0 && n >= 6 + 16 * size_t(LE16(d + 4)))
    return d[2] == 1 ? "ico" : "cur";
  // Two letters are weak evidence, so the file must also hold the 14-byte file header and the
  // smallest, 12-byte, info header.
  if (StartsWith(d, n, "BM", 2) && n >= 26) return "bmp";
  std::string pnm = Netpbm(d, n);
  if (!pnm.empty()) return pnm;
  if (IsPcx(d, n)) return "pcx";
  // An uncompressed true-colour TGA may also start with two zeros. With bytes 0 0 2 0 this reads
  // width 2 and height 0, refuses, and leaves the file to IsTga.
  if (IsWbmp(d, n)) return "wbmp";
  if (IsTga(d, n)) return "tga";
  return {};
}

}  // namespace qv
