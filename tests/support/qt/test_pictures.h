// Pictures the widget tests draw with: a plain colour as an image or as PNG bytes, and
// the facts a decoded image carries.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>

#include "app/picture_facts.h"
#include "base/bytes.h"

namespace qv::test {

inline QImage SolidImage(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  return img;
}

// The picture as the bytes of a PNG file.
inline TBytes PngBytesOf(const QImage& img) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return TBytes(bytes.begin(), bytes.end());
}

inline TBytes PngBytes(int w, int h, QColor c) {
  return PngBytesOf(SolidImage(w, h, c));
}

inline TPictureFacts FactsOf(const QImage& img) {
  TPictureFacts f;
  f.Width = img.width();
  f.Height = img.height();
  f.Decoded = true;
  return f;
}

}  // namespace qv::test
