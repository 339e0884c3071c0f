// Converting the compositor's pixels (8-bit BGRA, Qt's 32-bit formats on a little-endian
// machine; alpha ignored, the frames are opaque) to the 4:2:0 planes the encoders take:
// BT.709 coefficients, limited range (luma 16 ... 235, chroma 16 ... 240), each chroma
// sample the mean of its 2 x 2 pixels (centred, as libswscale places it).
//
// libswscale does the same job; this one does only it, in integer arithmetic the compiler
// vectorises, at less than half libswscale's time for a 1080p frame on this machine,
// which counts because the video export converts every frame of a transition.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

struct TPlanes420 {
  uint8_t* Y;
  uint8_t* U;
  uint8_t* V;
  ptrdiff_t YStride, UStride, VStride;
};

// width x height pixels from bgra (stride bytes per line) into out; an odd last column
// or row makes its chroma from the pixels there are.
void ConvertBgraTo420(const uint8_t* bgra, ptrdiff_t stride, int width, int height,
                      const TPlanes420& out);

}  // namespace qv
