// The face finder of a build without OpenCV: no faces, so the default move centres on
// the middle of every picture.
#include "faces/face_finder.h"

namespace qv {

bool FaceFinderBuilt() {
  return false;
}

std::vector<TFaceBox> FindFaces(const TGreyPixels&) {
  return {};
}

}  // namespace qv
