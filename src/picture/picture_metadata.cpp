#include "picture/picture_metadata.h"

#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>
#include <limits>
#include <mutex>
#include <optional>

#include "base/date_time.h"
#include "base/failure_guard.h"
#include "base/text_codec.h"
#include "picture/picture_makernote.h"

namespace qv {

namespace {

void InitExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Damaged files are common; their warnings would only clutter the output.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    // Reading XMP packets initialises the XMP toolkit, which is not thread-safe on first use.
    Exiv2::XmpParser::initialize();
  });
}

const Exiv2::Exifdatum* Find(const Exiv2::ExifData& exif, const char* key) {
  auto it = exif.findKey(Exiv2::ExifKey(key));
  return it == exif.end() ? nullptr : &*it;
}

// A tag of the EXIF directory, or the same tag in the first directory, where some
// TIFF-based camera files keep it.
const Exiv2::Exifdatum* FindPhoto(const Exiv2::ExifData& exif, const char* name) {
  if (auto* d = Find(exif, (std::string("Exif.Photo.") + name).c_str())) return d;
  return Find(exif, (std::string("Exif.Image.") + name).c_str());
}

// The value bytes exactly as stored (texts keep their NUL padding).
std::string RawBytes(const Exiv2::Exifdatum& d) {
  std::string s(size_t(d.size()), '\0');
  if (!s.empty()) d.copy(reinterpret_cast<Exiv2::byte*>(s.data()), Exiv2::littleEndian);
  return s;
}

// The first value as a number. Rationals are read as stored: a zero denominator counts
// as 1, and unsigned rationals keep their full 32-bit range.
double Number(const Exiv2::Exifdatum* d) {
  if (!d || d->count() == 0) return 0;
  const Exiv2::Value& v = d->value();
  if (auto* u = dynamic_cast<const Exiv2::URationalValue*>(&v)) {
    auto [num, den] = u->value_.front();
    return den ? double(num) / double(den) : double(num);
  }
  if (auto* s = dynamic_cast<const Exiv2::RationalValue*>(&v)) {
    auto [num, den] = s->value_.front();
    return den ? double(num) / double(den) : double(num);
  }
  if (d->typeId() == Exiv2::asciiString || d->typeId() == Exiv2::undefined) return 0;
  return double(d->toLong(0));
}

int Integer(const Exiv2::Exifdatum* d) {
  double x = Number(d);
  if (!(x > -2147483648.0 && x < 2147483648.0)) return 0;
  return int(x);
}

std::string Text(const Exiv2::Exifdatum* d) {
  return d ? Cp936ToUtf8(RawBytes(*d)) : std::string();
}

void FillExifFacts(const Exiv2::ExifData& exif, Exiv2::ByteOrder order, bool tiffBased,
                   TPictureFacts& f) {
  if (exif.empty()) return;
  // In a TIFF-based file every picture has a first directory; EXIF is its sub-directory.
  if (tiffBased) {
    bool photo = false;
    for (const auto& d : exif)
      if (d.groupName() == "Photo") {
        photo = true;
        break;
      }
    if (!photo) return;
  }
  f.ExifPresent = true;
  f.Make = Text(Find(exif, "Exif.Image.Make"));
  f.Model = Text(Find(exif, "Exif.Image.Model"));
  f.Software = Text(Find(exif, "Exif.Image.Software"));
  f.ExposureTime = Number(FindPhoto(exif, "ExposureTime"));
  f.FNumber = Number(FindPhoto(exif, "FNumber"));
  f.ExposureProgram = Integer(FindPhoto(exif, "ExposureProgram"));
  f.ISO = Integer(FindPhoto(exif, "ISOSpeedRatings"));
  f.ExposureBiasValue = Number(FindPhoto(exif, "ExposureBiasValue"));
  const Exiv2::Exifdatum* maxAperture = FindPhoto(exif, "MaxApertureValue");
  f.HasMaxApertureValue = maxAperture && maxAperture->count() > 0;
  f.MaxApertureValue = Number(maxAperture);
  f.MeteringMode = Integer(FindPhoto(exif, "MeteringMode"));
  f.Flash = Integer(FindPhoto(exif, "Flash"));
  f.FocalLength = Number(FindPhoto(exif, "FocalLength"));
  f.DateTimeOriginal = Text(FindPhoto(exif, "DateTimeOriginal"));
  f.ExifDateTime = ExifTextToDateTime(f.DateTimeOriginal);

  if (const Exiv2::Exifdatum* note = Find(exif, "Exif.Photo.MakerNote")) {
    std::string bytes = RawBytes(*note);
    std::optional<uint64_t> offset;
    if (const Exiv2::Exifdatum* o = Find(exif, "Exif.MakerNote.Offset"); o && o->count() > 0) {
      long v = o->toLong(0);
      if (v >= 0) offset = uint64_t(v);
    }
    TMakerNoteTag1 tag1 = ReadMakerNoteTag1(reinterpret_cast<const uint8_t*>(bytes.data()),
                                            bytes.size(), order == Exiv2::bigEndian, offset);
    f.MakerNoteTag1Exists = tag1.Exists;
    f.MakerNoteTag1 = std::move(tag1.Values);
  }
}

void FillTiffHints(const Exiv2::ExifData& exif, TTiffHints& h) {
  auto u32 = [&](const char* key) -> uint32_t {
    const Exiv2::Exifdatum* d = Find(exif, key);
    if (!d || d->count() == 0) return 0;
    long v = d->toLong(0);
    return v < 0 ? 0 : uint32_t(v);
  };
  h.HasMake = Find(exif, "Exif.Image.Make") != nullptr;
  h.IsDng = Find(exif, "Exif.Image.DNGVersion") != nullptr;
  h.NewSubfileType = u32("Exif.Image.NewSubfileType");
  h.Photometric = u32("Exif.Image.PhotometricInterpretation");
  h.Compression = u32("Exif.Image.Compression");
  h.BitsPerSample = int(std::min<uint32_t>(u32("Exif.Image.BitsPerSample"), 64));
  h.SamplesPerPixel = int(std::min<uint32_t>(u32("Exif.Image.SamplesPerPixel"), 64));
}

// The Exiv2 readers of still picture formats that carry EXIF. Its other readers (video
// containers among them) are never handed package data: they are slow or fragile on
// damaged input, and a show's pictures need none of them.
bool ExifCarrier(int exiv2Type) {
  namespace T = Exiv2::ImageType;
  for (int t : {T::jpeg, T::tiff, T::crw, T::mrw, T::png, T::cr2, T::raf, T::orf, T::psd, T::jp2,
                T::rw2, T::webp})
    if (exiv2Type == t) return true;
  return false;
}

bool IsTiffBased(const std::string& format) {
  return format == "tiff" || format == "cr2" || format == "orf" || format == "rw2";
}

}  // namespace

void ReadPictureMetadata(const uint8_t* data, size_t size, const std::string& format,
                         TPictureFacts& facts, TTiffHints& hints) {
  if (!data || size == 0 || size > size_t(std::numeric_limits<long>::max())) return;
  InitExiv2();
  TPictureFacts read = facts;
  // A damaged block gives no facts rather than half of them.
  const bool read_ok = SwallowFailuresOr(false, "ReadPictureMetadata", [&] {
    if (!ExifCarrier(Exiv2::ImageFactory::getType(data, long(size)))) return false;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, long(size));
    if (!image.get()) return false;
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    FillExifFacts(exif, image->byteOrder(), IsTiffBased(format), read);
    if (IsTiffBased(format)) FillTiffHints(exif, hints);
    return true;
  });
  if (!read_ok) return;
  facts = std::move(read);
}

void ReadExifBlock(const uint8_t* tiff, size_t size, TPictureFacts& facts) {
  if (!tiff || size < 8 || size > 0x7FFFFFFF) return;
  InitExiv2();
  TPictureFacts read = facts;
  const bool read_ok = SwallowFailuresOr(false, "ReadExifBlock", [&] {
    Exiv2::ExifData exif;
    Exiv2::ByteOrder order = Exiv2::ExifParser::decode(exif, tiff, uint32_t(size));
    FillExifFacts(exif, order, false, read);
    return true;
  });
  if (!read_ok) return;
  facts = std::move(read);
}

}  // namespace qv
