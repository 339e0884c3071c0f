// Pictures the widget tests draw with: a plain colour as an image or as PNG bytes, and
// the facts a decoded image carries.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "app/picture_facts.h"
#include "base/bytes.h"

namespace qv::test {

inline QImage SolidImage(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  return img;
}

// A picture with detail everywhere, unlike any other of different colours or slant: a
// diagonal gradient from a to b crossed by pale stripes leaning by slant pixels.
inline QImage StripedPicture(int w, int h, QColor a, QColor b, int slant) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, a);
  g.setColorAt(1, b);
  p.fillRect(img.rect(), g);
  p.setPen(QPen(QColor(255, 255, 255, 160), std::max(1, w / 100)));
  for (int x = -h; x < w; x += std::max(8, w / 12)) p.drawLine(x, 0, x + slant, h);
  p.end();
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
