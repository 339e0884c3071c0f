// Arbitrary bytes as a show's music track made into a video's sound: either a clean
// ETrackUnreadable, or samples read to the end (at most a minute of them), then the
// same again after a rewind.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "video/track_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kChunk = 4096;
  constexpr int64_t kMostFrames = 60 * 48000;
  try {
    qv::TTrackDecoder decoder(qv::TBytes(data, data + size), 48000);
    std::vector<float> buffer(kChunk * qv::TTrackDecoder::kChannels);
    auto readAll = [&] {
      int64_t frames = 0;
      while (frames < kMostFrames) {
        const size_t n = decoder.Read(buffer.data(), kChunk);
        if (n == 0) break;
        if (n > kChunk) std::abort();
        frames += int64_t(n);
      }
      return frames;
    };
    const int64_t first = readAll();
    decoder.Rewind();
    if (readAll() != first) std::abort();  // the same track gives the same length
  } catch (const qv::ETrackUnreadable&) {
  }
  return 0;
}
