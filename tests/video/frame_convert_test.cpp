// The conversion to the encoders' 4:2:0 planes: the BT.709 limited-range values of pure
// colours (odd sizes included), and agreement with libswscale's conversion (the
// reference) on a busy picture.
#include "video/frame_convert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace qv {
namespace {

struct TPlanes {
  TPlanes(int w, int h)
      : W(w), H(h), Y(size_t(w) * h), U(size_t((w + 1) / 2) * ((h + 1) / 2)), V(U.size()) {}
  TPlanes420 Out() { return {Y.data(), U.data(), V.data(), W, (W + 1) / 2, (W + 1) / 2}; }
  int W, H;
  std::vector<uint8_t> Y, U, V;
};

TPlanes Convert(const std::vector<uint32_t>& px, int w, int h) {
  TPlanes p(w, h);
  ConvertBgraTo420(reinterpret_cast<const uint8_t*>(px.data()), ptrdiff_t(w) * 4, w, h, p.Out());
  return p;
}

TEST(FrameConvert, PureColoursTakeTheirBt709LimitedRangeValues) {
  struct TCase {
    uint32_t Rgb;
    int Y, U, V;
  } cases[] = {{0x000000, 16, 128, 128}, {0xffffff, 235, 128, 128}, {0x808080, 126, 128, 128},
               {0xff0000, 63, 102, 240}, {0x00ff00, 173, 42, 26},   {0x0000ff, 32, 240, 118}};
  // An odd size: the last column and line make their chroma from the pixels there are.
  for (const TCase& c : cases) {
    const TPlanes p = Convert(std::vector<uint32_t>(15, 0xff000000u | c.Rgb), 5, 3);
    for (uint8_t y : p.Y) EXPECT_EQ(y, c.Y) << std::hex << c.Rgb;
    for (uint8_t u : p.U) EXPECT_EQ(u, c.U) << std::hex << c.Rgb;
    for (uint8_t v : p.V) EXPECT_EQ(v, c.V) << std::hex << c.Rgb;
  }
}

TEST(FrameConvert, AgreesWithLibswscaleOnABusyPicture) {
  std::mt19937 rng(7);
  {
    const int w = 64, h = 48;
    // Smooth areas and noise, so that the chroma's 2 x 2 means are put to the test.
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        px[size_t(y) * w + x] = 0xff000000u | (x < w / 2 ? uint32_t(rng()) & 0xffffff
                                                         : uint32_t(x * 4) << 16 | y * 5 << 8 | 90);
    const TPlanes ours = Convert(px, w, h);
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P,
                                     SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    ASSERT_NE(sws, nullptr);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(sws, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    TPlanes ref(w, h);
    const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(px.data())};
    const int srcStride[1] = {w * 4};
    uint8_t* dst[3] = {ref.Y.data(), ref.U.data(), ref.V.data()};
    const int dstStride[3] = {w, w / 2, w / 2};
    sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
    sws_freeContext(sws);
    // Luma everywhere; chroma on the smooth half, away from the noise: libswscale
    // weighs the lines around a chroma sample 1:3:3:1 where ours takes the mean of two,
    // which only noise tells apart.
    auto worst = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int stride,
                    int fromColumn) {
      int d = 0;
      for (size_t i = 0; i < a.size(); ++i)
        if (int(i) % stride >= fromColumn) d = std::max(d, std::abs(a[i] - b[i]));
      return d;
    };
    EXPECT_LE(worst(ours.Y, ref.Y, w, 0), 1);
    EXPECT_LE(worst(ours.U, ref.U, w / 2, w / 4 + 2), 1);
    EXPECT_LE(worst(ours.V, ref.V, w / 2, w / 4 + 2), 1);
  }
}

}  // namespace
}  // namespace qv
