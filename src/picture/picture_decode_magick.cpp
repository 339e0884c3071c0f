#include <Magick++.h>

#include <mutex>

#include "base/failure_guard.h"
#include "picture/picture_decode.h"

namespace qv {

namespace {

void InitMagick() {
  static std::once_flag once;
  std::call_once(once, [] {
    Magick::InitializeMagick(nullptr);
    // Bounds for untrusted files: no picture side beyond 65535 nor above 128 megapixels,
    // no pixel cache on disk, and at most 1 GiB of memory.
    Magick::ResourceLimits::width(65535);
    Magick::ResourceLimits::height(65535);
    Magick::ResourceLimits::area(MagickCore::MagickSizeType(128) << 20);
    Magick::ResourceLimits::memory(MagickCore::MagickSizeType(1) << 30);
    Magick::ResourceLimits::map(MagickCore::MagickSizeType(1) << 30);
    Magick::ResourceLimits::disk(0);
  });
}

// The coder for each format this decoder takes; naming it keeps ImageMagick from
// guessing and from handing the data to any other coder or outside program.
const char* Coder(const std::string& format) {
  if (format == "pcx") return "PCX";
  if (format == "psd") return "PSD";
  if (format == "tga") return "TGA";
  if (format == "jp2") return "JP2";
  if (format == "j2k") return "J2K";
  if (format == "wmf") return "WMF";
  return nullptr;
}

void SampleLayout(const Magick::Image& im, int& bits, int& samples) {
  bits = int(im.depth());
  switch (im.type()) {
    case MagickCore::BilevelType:
      bits = 1, samples = 1;
      break;
    case MagickCore::GrayscaleType:
    case MagickCore::PaletteType:
      samples = 1;
      break;
    case MagickCore::GrayscaleMatteType:
    case MagickCore::PaletteMatteType:
      samples = 2;
      break;
    case MagickCore::ColorSeparationType:
      samples = 4;
      break;
    case MagickCore::ColorSeparationMatteType:
      samples = 5;
      break;
    default:
      samples = im.matte() ? 4 : 3;
      break;
  }
}

}  // namespace

bool DecodeWithMagick(const uint8_t* data, size_t size, const std::string& format, QSize fit,
                      TDecoded& out) {
  const char* coder = Coder(format);
  if (!coder) return false;
  return SwallowFailuresOr(false, "DecodeWithMagick", [&] {
    InitMagick();
    Magick::Blob blob(data, size);
    Magick::Image im;
    im.quiet(true);
    im.magick(coder);
    im.read(blob);
    const int w = int(im.columns()), h = int(im.rows());
    if (w <= 0 || h <= 0) return false;
    SampleLayout(im, out.BitsPerSample, out.SamplesPerPixel);
    QImage picture(w, h, im.matte() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull() || picture.bytesPerLine() != w * 4) return false;
    // Format_ARGB32 holds 0xAARRGGBB words: B, G, R, A in memory on little-endian machines.
    const char* order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "BGRA" : "ARGB";
    im.write(0, 0, size_t(w), size_t(h), order, Magick::CharPixel, picture.bits());
    out.FullSize = picture.size();
    // Every picture is decoded whole and then scaled. (ImageMagick 6.9.11 sizes JPEG 2000
    // pictures read with its "jp2:reduce-factor" wrongly, so that shortcut is not used.)
    out.Image = ScaleToFit(picture, fit);
    return true;
  });
}

}  // namespace qv
