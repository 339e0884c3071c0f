#include <libraw/libraw.h>

#include <QBuffer>
#include <QImageReader>
#include <QTransform>
#include <cstring>
#include <memory>

#include "base/failure_guard.h"
#include "picture/picture_decode.h"

namespace qv {

namespace {

// Largest raw data LibRaw may hold for one file, in megabytes.
constexpr unsigned kMaxRawMemoryMb = 1024;

std::unique_ptr<LibRaw> Open(const uint8_t* data, size_t size) {
  auto raw = std::make_unique<LibRaw>();
  raw->imgdata.params.max_raw_memory_mb = kMaxRawMemoryMb;
  raw->imgdata.params.output_bps = 8;
  raw->imgdata.params.use_camera_wb = 1;
  // LibRaw only reads the buffer, though its interface is not const.
  if (raw->open_buffer(const_cast<uint8_t*>(data), size) != LIBRAW_SUCCESS) return nullptr;
  return raw;
}

// The kind of a TIFF-based raw file, by the camera that wrote it.
std::string RawKind(const libraw_iparams_t& id) {
  auto is = [&](const char* make) { return strncasecmp(id.make, make, std::strlen(make)) == 0; };
  if (id.dng_version) return "dng";
  if (is("Nikon")) return "nef";
  if (is("Pentax") || is("Ricoh")) return "pef";
  if (is("Sony")) return std::strstr(id.model, "F828") ? "srf" : "arw";
  if (is("Canon")) return "cr2";
  if (is("Olympus")) return "orf";
  return "raw";
}

// The rotation LibRaw's flip value asks for (0 none, 3 half turn, 5 and 6 quarter turns).
QTransform FlipTransform(int flip) {
  QTransform t;
  if (flip == 3) t.rotate(180);
  if (flip == 5) t.rotate(270);
  if (flip == 6) t.rotate(90);
  return t;
}

// The embedded JPEG preview, when it is at least as large as target: much faster than
// developing the raw data.
bool DecodePreview(LibRaw& raw, QSize target, TDecoded& out) {
  if (raw.unpack_thumb() != LIBRAW_SUCCESS) return false;
  const libraw_thumbnail_t& t = raw.imgdata.thumbnail;
  if (t.tformat != LIBRAW_THUMBNAIL_JPEG || !t.thumb || t.tlength == 0) return false;
  QByteArray jpeg = QByteArray::fromRawData(t.thumb, t.tlength);
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  reader.setAutoTransform(false);  // the raw file's orientation applies, not the preview's
  const int flip = raw.imgdata.sizes.flip;
  const bool quarter = flip == 5 || flip == 6;
  QSize stored = reader.size();
  QSize upright = quarter ? stored.transposed() : stored;
  if (upright.width() < target.width() || upright.height() < target.height()) return false;
  QSize fitted = FitSize(upright, target);
  reader.setScaledSize(quarter ? fitted.transposed() : fitted);
  QImage image;
  if (!reader.read(&image)) return false;
  if (flip == 3 || quarter) image = image.transformed(FlipTransform(flip));
  out.Image = ScaleToFit(image, target);
  return true;
}

bool Develop(LibRaw& raw, TDecoded& out) {
  if (raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS) return false;
  int err = 0;
  libraw_processed_image_t* mem = raw.dcraw_make_mem_image(&err);
  if (!mem) return false;
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> guard(
      mem, [](libraw_processed_image_t* p) { LibRaw::dcraw_clear_mem(p); });
  // The developed picture comes out upright, 8 bits per sample.
  if (mem->type != LIBRAW_IMAGE_BITMAP || mem->bits != 8 || (mem->colors != 3 && mem->colors != 1))
    return false;
  const int w = mem->width, h = mem->height, colors = mem->colors;
  if (uint64_t(w) * h * colors > mem->data_size) return false;
  QImage image(w, h, colors == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
  if (image.isNull()) return false;
  for (int y = 0; y < h; ++y)
    std::memcpy(image.scanLine(y), mem->data + size_t(y) * w * colors, size_t(w) * colors);
  out.Image = std::move(image);
  out.SamplesPerPixel = colors;
  return true;
}

}  // namespace

bool DecodeWithLibRaw(const uint8_t* data, size_t size, QSize fit, TDecoded& out) {
  return SwallowFailuresOr(false, "DecodeWithLibRaw", [&] {
    std::unique_ptr<LibRaw> raw = Open(data, size);
    if (!raw) return false;
    out.Format = RawKind(raw->imgdata.idata);
    out.BitsPerSample = 8;
    out.SamplesPerPixel = 3;
    if (!fit.isValid() || fit.isEmpty()) {
      if (!Develop(*raw, out)) return false;
      out.FullSize = out.Image.size();
      return true;
    }
    // The full upright size, from a second reading of the header (LibRaw's size
    // calculation leaves its object unfit for developing).
    {
      std::unique_ptr<LibRaw> info = Open(data, size);
      if (!info || info->adjust_sizes_info_only() != LIBRAW_SUCCESS) return false;
      out.FullSize = QSize(info->imgdata.sizes.iwidth, info->imgdata.sizes.iheight);
    }
    const QSize target = FitSize(out.FullSize, fit);
    if (DecodePreview(*raw, target, out)) return true;
    // Half size skips the demosaicing and still gives at least the target.
    if (target.width() * 2 <= out.FullSize.width() && target.height() * 2 <= out.FullSize.height())
      raw->imgdata.params.half_size = 1;
    if (!Develop(*raw, out)) return false;
    out.Image = ScaleToFit(out.Image, fit);
    return true;
  });
}

}  // namespace qv
