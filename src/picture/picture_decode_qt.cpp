#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>

#include "picture/picture_decode.h"
#include "view/fit_rule.h"

namespace qv {

namespace {

// Largest picture Qt may allocate, in megabytes (a 256-megapixel picture at 32 bits).
constexpr int kAllocationLimitMb = 1024;
// An icon file with more entries than this is read up to here.
constexpr int kMaxIconEntries = 64;

void SampleLayout(QImage::Format f, int& bits, int& samples) {
  switch (f) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      bits = 1, samples = 1;
      break;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
      bits = 8, samples = 1;
      break;
    case QImage::Format_Grayscale16:
      bits = 16, samples = 1;
      break;
    case QImage::Format_RGBX64:
      bits = 16, samples = 3;
      break;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
      bits = 16, samples = 4;
      break;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_ARGB8565_Premultiplied:
    case QImage::Format_ARGB6666_Premultiplied:
    case QImage::Format_ARGB8555_Premultiplied:
    case QImage::Format_ARGB4444_Premultiplied:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_A2RGB30_Premultiplied:
      bits = 8, samples = 4;
      break;
    case QImage::Format_Invalid:
      bits = 0, samples = 0;
      break;
    default:
      bits = 8, samples = 3;
      break;
  }
}

// Icon and cursor files hold several pictures: the largest one is shown.
bool ReadLargestEntry(QImageReader& reader, QImage& best) {
  int count = std::min(std::max(reader.imageCount(), 1), kMaxIconEntries);
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage img;
    if (!reader.read(&img)) continue;
    if (best.isNull() ||
        qint64(img.width()) * img.height() > qint64(best.width()) * best.height() ||
        (img.size() == best.size() && img.depth() > best.depth()))
      best = img;
  }
  return !best.isNull();
}

}  // namespace

bool DecodeWithQt(const QByteArray& data, const std::string& format, QSize fit, TDecoded& out) {
  QByteArray bytes = data;  // shares the buffer; QBuffer needs a non-const array
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&buffer, QByteArray::fromStdString(format));
  reader.setDecideFormatFromContent(format.empty());
  reader.setAutoTransform(true);
  reader.setAllocationLimit(kAllocationLimitMb);
  if (!reader.canRead()) return false;
  out.Format = QString::fromLatin1(reader.format()).toLower().toStdString();
  // For some damaged files Qt's handlers report an uninitialised value here: anything
  // that is no QImage format counts as not known before decoding.
  const int reported = int(reader.imageFormat());
  if (reported > QImage::Format_Invalid && reported < QImage::NImageFormats)
    SampleLayout(QImage::Format(reported), out.BitsPerSample, out.SamplesPerPixel);

  QImage image;
  if (out.Format == "ico" || out.Format == "cur") {
    if (!ReadLargestEntry(reader, image)) return false;
    out.FullSize = image.size();
    SampleLayout(image.format(), out.BitsPerSample, out.SamplesPerPixel);
    image = ScaleToFit(image, fit);
  } else {
    // The size asked for applies before the orientation is: swap it for quarter turns.
    const QSize stored = reader.size();
    const bool quarter = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = quarter ? stored.transposed() : stored;
    // Qt's smooth scaling turns a 1-bit palette picture black (its colours are lost), and
    // a handler's scaled read scales that way: palette pictures are read whole and
    // scaled by ScaleToFit, which takes them out of the palette first.
    const bool palette = reported == QImage::Format_Mono || reported == QImage::Format_MonoLSB ||
                         reported == QImage::Format_Indexed8;
    if (stored.isValid() && !stored.isEmpty() && !palette) {
      QSize target = FitSize(upright, fit);
      if (target != upright) reader.setScaledSize(quarter ? target.transposed() : target);
    }
    // Animated GIF, WebP and multi-page TIFF: the first frame or page is the picture.
    if (!reader.read(&image)) return false;
    out.FullSize = stored.isValid() && !stored.isEmpty() ? upright : image.size();
    image = ScaleToFit(image, fit);
  }
  if (out.Format == "gif") {  // always a palette of at most 256 colours
    out.BitsPerSample = 8, out.SamplesPerPixel = 1;
  } else if (out.SamplesPerPixel == 0) {  // the reader could not tell before decoding
    SampleLayout(image.format(), out.BitsPerSample, out.SamplesPerPixel);
    if (out.SamplesPerPixel == 4 && !image.hasAlphaChannel()) out.SamplesPerPixel = 3;
  }
  out.Image = std::move(image);
  return !out.Image.isNull();
}

QSize FitSize(QSize full, QSize box) {
  if (!box.isValid() || box.isEmpty() || full.isEmpty()) return full;
  const TPixelSize s = FittedSize(full.width(), full.height(), box.width(), box.height());
  return QSize(s.Width, s.Height);
}

QImage ScaleToFit(const QImage& image, QSize box) {
  return ScaleTo(image, FitSize(image.size(), box));
}

QImage ScaleTo(const QImage& image, QSize target) {
  if (target == image.size() || target.isEmpty()) return image;
  if (image.colorCount() > 0 || image.depth() < 8) {
    const QImage::Format direct =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.convertToFormat(direct).scaled(target, Qt::IgnoreAspectRatio,
                                                Qt::SmoothTransformation);
  }
  return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace qv
