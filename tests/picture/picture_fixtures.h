// Small pictures made by the tests for formats without a sample file, and helpers that
// read or patch sample files in memory (the files themselves are never changed).
#pragma once

#include <libheif/heif.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/file_util.h"

namespace qv::test {

inline TBytes ReadTestFile(const std::string& name) {
  return ReadWholeFile(std::string(QV_TEST_DATA) + "/pictures/" + name, UINT64_MAX);
}

// A little-endian TIFF file with one directory (plus an optional EXIF directory).
// Values longer than 4 bytes go after the directories, in tag order.
class TTiffBuilder {
 public:
  void Short(uint16_t tag, std::vector<uint16_t> v) {
    TBytes b;
    for (uint16_t x : v) b.insert(b.end(), {uint8_t(x), uint8_t(x >> 8)});
    Add(tag, 3, uint32_t(v.size()), b);
  }
  void Long(uint16_t tag, uint32_t v) {
    Add(tag, 4, 1, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  }
  void Ascii(uint16_t tag, const std::string& s) {
    TBytes b(s.begin(), s.end());
    b.push_back(0);
    Add(tag, 2, uint32_t(b.size()), b);
  }
  void Bytes(uint16_t tag, TBytes b) { Add(tag, 1, uint32_t(b.size()), b); }
  void Rational(uint16_t tag, uint32_t num, uint32_t den) {
    TBytes b(8);
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(num >> (8 * i)), b[4 + i] = uint8_t(den >> (8 * i));
    Add(tag, 5, 1, b);
  }
  void ExifAscii(uint16_t tag, const std::string& s) {
    TBytes b(s.begin(), s.end());
    b.push_back(0);
    FExif[tag] = {2, uint32_t(b.size()), b};
  }
  // Pixel data placed after everything else; StripOffsets (0x111) points at it.
  void Strip(TBytes pixels) { FStrip = std::move(pixels); }

  TBytes Build() const {
    auto ifd0 = FIfd0;
    bool exif = !FExif.empty();
    if (exif) ifd0[0x8769] = {4, 1, TBytes(4)};
    if (!FStrip.empty()) ifd0[0x111] = {4, 1, TBytes(4)};
    TBytes out = {'I', 'I', 42, 0, 8, 0, 0, 0};
    size_t ifd0Size = 2 + 12 * ifd0.size() + 4;
    size_t exifAt = 8 + ifd0Size;
    size_t dataAt = exifAt + (exif ? 2 + 12 * FExif.size() + 4 : 0);
    size_t data = dataAt + Extra(ifd0) + Extra(FExif);
    TBytes tail;
    auto writeDir = [&](const std::map<uint16_t, TEntry>& dir, size_t& extraAt) {
      Put16(out, uint16_t(dir.size()));
      for (auto& [tag, e] : dir) {
        Put16(out, tag);
        Put16(out, e.Type);
        Put32(out, e.Count);
        TBytes v = e.Value;
        if (tag == 0x8769) v = Le32(uint32_t(exifAt));
        if (tag == 0x111) v = Le32(uint32_t(data));
        if (v.size() > 4) {
          Put32(out, uint32_t(extraAt));
          tail.insert(tail.end(), v.begin(), v.end());
          extraAt += v.size();
        } else {
          v.resize(4);
          out.insert(out.end(), v.begin(), v.end());
        }
      }
      Put32(out, 0);
    };
    size_t extraAt = dataAt;
    writeDir(ifd0, extraAt);
    if (exif) writeDir(FExif, extraAt);
    out.insert(out.end(), tail.begin(), tail.end());
    out.insert(out.end(), FStrip.begin(), FStrip.end());
    return out;
  }

 private:
  struct TEntry {
    uint16_t Type;
    uint32_t Count;
    TBytes Value;
  };
  void Add(uint16_t tag, uint16_t type, uint32_t count, TBytes v) { FIfd0[tag] = {type, count, v}; }
  static size_t Extra(const std::map<uint16_t, TEntry>& dir) {
    size_t n = 0;
    for (auto& [tag, e] : dir)
      if (e.Value.size() > 4) n += e.Value.size();
    return n;
  }
  static TBytes Le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  }
  static void Put16(TBytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
  static void Put32(TBytes& b, uint32_t v) {
    TBytes x = Le32(v);
    b.insert(b.end(), x.begin(), x.end());
  }
  std::map<uint16_t, TEntry> FIfd0, FExif;
  TBytes FStrip;
};

// A test card: dark grey, with a red block in the top-left corner and a blue one in
// the top-right, so that every turn and flip can be told apart.
inline QColor CardColor(int x, int y, int w, int h) {
  if (x < w / 4 && y < h / 4) return QColor(220, 30, 30);
  if (x >= w - w / 4 && y < h / 4) return QColor(30, 30, 220);
  return QColor(60, 60, 60);
}

// A linear-raw DNG (8-bit RGB, uncompressed) of the test card, with an orientation tag.
inline TBytes MakeDng(int w, int h, int orientation) {
  TBytes pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      QColor c = CardColor(x, y, w, h);
      pixels.insert(pixels.end(), {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())});
    }
  TTiffBuilder t;
  t.Long(0xFE, 0);
  t.Short(0x100, {uint16_t(w)});
  t.Short(0x101, {uint16_t(h)});
  t.Short(0x102, {8, 8, 8});
  t.Short(0x103, {1});
  t.Short(0x106, {34892});  // linear raw
  t.Ascii(0x10F, "Quorvex");
  t.Ascii(0x110, "Test Camera");
  t.Short(0x112, {uint16_t(orientation)});
  t.Short(0x115, {3});
  t.Short(0x116, {uint16_t(h)});
  t.Long(0x117, uint32_t(pixels.size()));
  t.Short(0x11C, {1});
  t.Bytes(0xC612, {1, 4, 0, 0});  // DNGVersion
  t.Ascii(0xC614, "Quorvex Test Camera");
  t.ExifAscii(0x9003, "2021:03:04 05:06:07");
  t.Strip(std::move(pixels));
  return t.Build();
}

// A WBMP (type 0) picture: w x h, the left half black.
inline TBytes MakeWbmp(int w, int h) {
  TBytes b = {0, 0, uint8_t(w), uint8_t(h)};
  int rowBytes = (w + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < rowBytes; ++i) b.push_back(i < rowBytes / 2 ? 0x00 : 0xFF);
  return b;
}

// The JPEG 2000 codestream inside a JP2 file (the payload of its "jp2c" box).
inline TBytes J2kFromJp2(const TBytes& jp2) {
  size_t at = 0;
  while (at + 8 <= jp2.size()) {
    uint32_t len = uint32_t(jp2[at]) << 24 | jp2[at + 1] << 16 | jp2[at + 2] << 8 | jp2[at + 3];
    if (std::memcmp(&jp2[at + 4], "jp2c", 4) == 0)
      return TBytes(jp2.begin() + long(at) + 8, len ? jp2.begin() + long(at + len) : jp2.end());
    if (len < 8) break;
    at += len;
  }
  return {};
}

// Rewrites the orientation tag of a little-endian EXIF JPEG, in memory.
inline bool SetJpegOrientation(TBytes& jpeg, uint16_t value) {
  for (size_t i = 2; i + 10 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xE1 || std::memcmp(&jpeg[i + 4], "Exif\0\0", 6) != 0)
      continue;
    size_t tiff = i + 10;
    if (jpeg[tiff] != 'I') return false;
    auto u16 = [&](size_t at) { return uint16_t(jpeg[at] | jpeg[at + 1] << 8); };
    size_t ifd = tiff + (jpeg[tiff + 4] | jpeg[tiff + 5] << 8 | jpeg[tiff + 6] << 16);
    for (size_t e = 0, n = u16(ifd); e < n; ++e) {
      size_t at = ifd + 2 + 12 * e;
      if (u16(at) == 0x112) {
        jpeg[at + 8] = uint8_t(value);
        jpeg[at + 9] = 0;
        return true;
      }
    }
    return false;
  }
  return false;
}

// A JPEG of the test card, stored w x h, with an EXIF block that holds only the
// orientation tag (1 ... 8); no EXIF block for 0.
inline TBytes MakeJpeg(int w, int h, uint16_t orientation = 0) {
  QImage card(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) card.setPixelColor(x, y, CardColor(x, y, w, h));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  card.save(&buffer, "JPEG", 90);
  TBytes out(jpeg.begin(), jpeg.end());
  if (orientation == 0) return out;
  TTiffBuilder tiff;
  tiff.Short(0x112, {orientation});
  const TBytes exif = tiff.Build();
  TBytes app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  const size_t length = app1.size() - 2 + exif.size();
  app1[2] = uint8_t(length >> 8), app1[3] = uint8_t(length);
  app1.insert(app1.end(), exif.begin(), exif.end());
  out.insert(out.begin() + 2, app1.begin(), app1.end());  // right after the start marker
  return out;
}

// The test card encoded as HEIF (HEVC) or AVIF (AV1) with libheif, carrying an EXIF
// block given as a bare TIFF structure; empty when this libheif has no such encoder.
inline TBytes MakeHeif(heif_compression_format codec, int w, int h, const TBytes& exifTiff) {
  if (!heif_have_encoder_for_format(codec)) return {};
  heif_context* ctx = heif_context_alloc();
  heif_encoder* enc = nullptr;
  heif_image* img = nullptr;
  heif_image_handle* handle = nullptr;
  TBytes out;
  if (heif_context_get_encoder_for_format(ctx, codec, &enc).code == heif_error_Ok &&
      heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img).code ==
          heif_error_Ok &&
      heif_image_add_plane(img, heif_channel_interleaved, w, h, 8).code == heif_error_Ok) {
    int stride = 0;
    uint8_t* p = heif_image_get_plane(img, heif_channel_interleaved, &stride);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        QColor c = CardColor(x, y, w, h);
        uint8_t* px = p + y * stride + x * 3;
        px[0] = uint8_t(c.red()), px[1] = uint8_t(c.green()), px[2] = uint8_t(c.blue());
      }
    heif_encoder_set_lossy_quality(enc, 90);
    if (heif_context_encode_image(ctx, img, enc, nullptr, &handle).code == heif_error_Ok) {
      if (!exifTiff.empty())
        heif_context_add_exif_metadata(ctx, handle, exifTiff.data(), int(exifTiff.size()));
      heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* user) {
                           auto* o = static_cast<TBytes*>(user);
                           auto* b = static_cast<const uint8_t*>(data);
                           o->insert(o->end(), b, b + size);
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                         }};
      heif_context_write(ctx, &writer, &out);
    }
  }
  if (handle) heif_image_handle_release(handle);
  if (img) heif_image_release(img);
  if (enc) heif_encoder_release(enc);
  heif_context_free(ctx);
  return out;
}

}  // namespace qv::test
