#include "picture/picture_reader.h"

#include <string>

#include "base/failure_guard.h"
#include "base/text_codec.h"
#include "picture/picture_decode.h"
#include "picture/picture_format.h"
#include "picture/picture_jpeg_scan.h"
#include "picture/picture_metadata.h"

namespace qv {

namespace {

bool In(const std::string& format, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (format == n) return true;
  return false;
}

bool ByQt(const std::string& f) {
  return In(f, {"jpeg", "png", "gif", "bmp", "ico", "cur", "pbm", "pgm", "ppm", "wbmp", "webp"});
}
bool ByLibRaw(const std::string& f) {
  return In(f, {"crw", "cr2", "orf", "raf", "mrw", "rw2"});
}
bool ByMagick(const std::string& f) {
  return In(f, {"pcx", "psd", "tga", "jp2", "j2k", "wmf"});
}
// Recognised, but no decoder is offered for them (see doc/picture-formats.md).
bool Undecodable(const std::string& f) {
  return In(f, {"emf", "pdf", "ps", "avi", "mpeg", "wmv", "mov"});
}

// A TIFF file whose first image is camera raw data, or only a preview of it.
bool LooksLikeCameraRaw(const TTiffHints& h) {
  constexpr uint32_t kCfa = 32803, kLinearRaw = 34892;
  if (h.IsDng || h.Photometric == kCfa || h.Photometric == kLinearRaw) return true;
  // A camera's file whose first image is a preview, or uses a compression beyond the
  // usual ones (camera makers number their own from 32767 up). LibRaw is asked first;
  // when it refuses, Qt reads the file as the TIFF it also is.
  if (h.HasMake && h.Compression >= 32767 && h.Compression != 32773) return true;
  return h.HasMake && (h.NewSubfileType & 1);
}

bool DecodeTiff(const QByteArray& data, QSize fit, const TTiffHints& hints, TDecoded& dec) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
  const size_t n = size_t(data.size());
  const bool raw = LooksLikeCameraRaw(hints);
  if (raw && DecodeWithLibRaw(p, n, fit, dec)) return true;
  dec = TDecoded();
  if (DecodeWithQt(data, "tiff", fit, dec)) {
    dec.Format = "tiff";
    // The first directory tells the stored layout; a missing tag means 1 (TIFF default).
    dec.BitsPerSample = hints.BitsPerSample > 0 ? hints.BitsPerSample : 1;
    dec.SamplesPerPixel = hints.SamplesPerPixel > 0 ? hints.SamplesPerPixel : 1;
    return true;
  }
  dec = TDecoded();
  return !raw && hints.HasMake && DecodeWithLibRaw(p, n, fit, dec);
}

TPicture Blank(const std::string& format) {
  TPicture out;
  out.Image = BlankPicture();
  out.Facts.Format = format;
  return out;
}

}  // namespace

QImage BlankPicture() {
  QImage image(1, 1, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

TPicture ReadPicture(const QByteArray& data, QSize fitWithin) {
  std::string format;
  std::optional<TPicture> picture =
      SwallowFailuresOr(std::optional<TPicture>(), "ReadPicture", [&]() -> std::optional<TPicture> {
        const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
        const size_t n = size_t(data.size());
        format = DetectPictureFormat(p, n);
        if (Undecodable(format)) return Blank(format);

        TPictureFacts facts;
        TTiffHints hints;
        TDecoded dec;
        bool ok = false;
        if (format == "heif" || format == "avif") {
          ok = DecodeWithLibHeif(p, n, fitWithin, dec, facts);
        } else {
          ReadPictureMetadata(p, n, format, facts, hints);
          if (format == "tiff")
            ok = DecodeTiff(data, fitWithin, hints, dec);
          else if (ByLibRaw(format))
            ok = DecodeWithLibRaw(p, n, fitWithin, dec);
          else if (ByMagick(format))
            ok = DecodeWithMagick(p, n, format, fitWithin, dec);
          else if (ByQt(format) || format.empty())
            ok = DecodeWithQt(data, format, fitWithin, dec);
        }
        if (!ok || dec.Image.isNull()) return Blank(format);
        // A decoder's own reduction (a RAW preview, half-size developing) may land a pixel
        // off the fitted size the view measures: the copy gets exactly that size.
        if (fitWithin.isValid() && !fitWithin.isEmpty() && !dec.FullSize.isEmpty()) {
          const QSize fitted = FitSize(dec.FullSize, fitWithin);
          if (fitted != dec.FullSize && dec.Image.size() != fitted)
            dec.Image = ScaleTo(dec.Image, fitted);
        }

        if (format.empty() || format == "tiff") format = dec.Format;
        if (format == "jpeg") {
          TJpegHeader jpeg = ScanJpegHeader(p, n);
          facts.HasComment = jpeg.HasComment;
          facts.Comment = Cp936ToUtf8(jpeg.Comment);
          if (jpeg.Components > 0) {
            dec.BitsPerSample = jpeg.Precision;
            dec.SamplesPerPixel = jpeg.Components;
          }
        }
        facts.Format = format;
        facts.Decoded = true;
        facts.Width = dec.FullSize.width();
        facts.Height = dec.FullSize.height();
        facts.BitsPerSample = dec.BitsPerSample;
        facts.SamplesPerPixel = dec.SamplesPerPixel;
        return TPicture{std::move(dec.Image), std::move(facts)};
      });
  return picture ? std::move(*picture) : Blank(format);
}

TPicture ReadPicture(const std::vector<uint8_t>& data, QSize fitWithin) {
  // No copy: the array only borrows the bytes for the duration of the call.
  return ReadPicture(
      QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())),
      fitWithin);
}

}  // namespace qv
