// Finding faces in a picture, so that the default pan and zoom of a moving show keeps
// them in sight. It runs when a show is made (the builder, the maker's previews), never
// in the player, which only reads the focus stored with each picture.
//
// The faces are found with OpenCV's cascade classifier and the models Debian ships with
// it (opencv-data). A build without OpenCV, or a machine without the model files, finds
// no faces: the default move then centres on the middle of the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/slide_motion.h"

namespace qv {

// A grey picture (one byte a pixel, rows Stride bytes apart), upright.
struct TGreyPixels {
  const uint8_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  ptrdiff_t Stride = 0;
};

// A face's box in pixels of the picture it was found in.
struct TFaceBox {
  int X = 0, Y = 0, W = 0, H = 0;
};

// The long side a picture is reduced to before faces are looked for in it: plenty for
// faces worth keeping in sight, and a fraction of the cost of the whole picture.
inline constexpr int kFaceSearchSide = 1024;
// The smallest face looked for, as a share of the picture's short side: smaller ones are
// mostly noise, and people in the distance need no keeping in sight.
inline constexpr double kMinFaceShare = 0.04;

// Whether this build looks for faces at all (it was made with OpenCV).
bool FaceFinderBuilt();

// The folder the model files are read from: the variable QV_FACE_MODELS when it is set
// (tests), else Debian's /usr/share/opencv4/haarcascades.
std::string FaceModelFolder();

// The faces in picture, in its pixels: frontal faces, and faces in profile looking
// either way. Nothing for a picture that is empty or has impossible dimensions, when
// the models cannot be read, or in a build without OpenCV. Never throws. Safe to call
// from several threads at once (each call takes a classifier of its own from a pool).
std::vector<TFaceBox> FindFaces(const TGreyPixels& picture);

// The focus of faces found in a picture of width x height: the box around them all,
// grown so that hair and chin stay in, as fractions of the picture (nullopt for none).
std::optional<TMotionRect> FocusOfFaces(const std::vector<TFaceBox>& faces, int width, int height);

// FindFaces and FocusOfFaces together.
std::optional<TMotionRect> FaceFocus(const TGreyPixels& picture);

}  // namespace qv
