// The faces in a picture, as the focus of its default pan and zoom: found once when a
// moving show is made (the builder for each picture whose move is the default one, the
// maker for its previews of that move), stored with the picture, read by the player.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/slide_motion.h"

namespace qv::pack {

// The size to decode a picture at for finding its faces (ReadPicture's fitWithin). The
// maker's picture source fits its pictures within the same size, so its previews find
// the faces the builder will find in the same pixels.
QSize FaceSearchSize();

// The focus of the faces in an upright picture of any size and format: nullopt when it
// has none (or faces are not looked for in this build).
std::optional<TMotionRect> FaceFocusOf(const QImage& upright);

// The same for the bytes of a stored picture, decoded upright at FaceSearchSize().
std::optional<TMotionRect> FaceFocusOf(const std::vector<uint8_t>& bytes);

}  // namespace qv::pack
