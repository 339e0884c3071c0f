#include "tools/picture_faces.h"

#include "faces/face_finder.h"
#include "picture/picture_reader.h"

namespace qv::pack {

QSize FaceSearchSize() {
  // A 4:3 photo's long side at the finder's search size.
  return QSize(kFaceSearchSide, kFaceSearchSide * 3 / 4);
}

std::optional<TMotionRect> FaceFocusOf(const QImage& upright) {
  if (upright.isNull() || !FaceFinderBuilt()) return std::nullopt;
  // Reduced first (the finder would reduce it anyway), so the grey copy stays small.
  QImage small = upright;
  const QSize within = FaceSearchSize();
  if (small.width() > within.width() || small.height() > within.height())
    small = small.scaled(within, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  const QImage grey = small.convertToFormat(QImage::Format_Grayscale8);
  return FaceFocus({grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine()});
}

std::optional<TMotionRect> FaceFocusOf(const std::vector<uint8_t>& bytes) {
  if (!FaceFinderBuilt()) return std::nullopt;
  const TPicture pic = ReadPicture(bytes, FaceSearchSize());
  if (!pic.Facts.Decoded) return std::nullopt;
  return FaceFocusOf(pic.Image);
}

}  // namespace qv::pack
