// The parts of the face finder that need no OpenCV: where the models are, and the focus
// made of the faces found.
#include <algorithm>
#include <cstdlib>

#include "faces/face_finder.h"

namespace qv {

std::string FaceModelFolder() {
  if (const char* dir = std::getenv("QV_FACE_MODELS"); dir && *dir) return dir;
  return "/usr/share/opencv4/haarcascades";
}

std::optional<TMotionRect> FocusOfFaces(const std::vector<TFaceBox>& faces, int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  // A face's box runs from the brows to the mouth: a quarter of it more on each side
  // keeps the hair, the ears and the chin in.
  constexpr double kGrow = 0.25;
  double left = width, top = height, right = 0, bottom = 0;
  for (const TFaceBox& f : faces) {
    if (f.W <= 0 || f.H <= 0) continue;
    const double l = std::max(0.0, f.X - kGrow * f.W), t = std::max(0.0, f.Y - kGrow * f.H);
    const double r = std::min(double(width), f.X + (1 + kGrow) * f.W);
    const double b = std::min(double(height), f.Y + (1 + kGrow) * f.H);
    if (r <= l || b <= t) continue;  // outside the picture
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  }
  if (right <= left || bottom <= top) return std::nullopt;
  return TMotionRect{left / width, top / height, (right - left) / width, (bottom - top) / height};
}

std::optional<TMotionRect> FaceFocus(const TGreyPixels& picture) {
  return FocusOfFaces(FindFaces(picture), picture.Width, picture.Height);
}

}  // namespace qv
