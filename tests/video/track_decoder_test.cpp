// A show's tracks decoded for its video: every format to stereo floats at the video's
// rate, the length from the samples themselves, rewinding, and damaged bytes refused.
#include "video/track_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace qv {
namespace {

TBytes FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Put(TBytes& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A mono 16-bit WAV of `frames` samples of a 440 Hz sine at `rate`.
TBytes SineWav(int rate, int frames) {
  TBytes b;
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
  };
  tag("RIFF");
  Put(b, uint32_t(36 + frames * 2), 4);
  tag("WAVE");
  tag("fmt ");
  Put(b, 16, 4);
  Put(b, 1, 2);  // PCM
  Put(b, 1, 2);  // mono
  Put(b, uint32_t(rate), 4);
  Put(b, uint32_t(rate * 2), 4);
  Put(b, 2, 2);
  Put(b, 16, 2);
  tag("data");
  Put(b, uint32_t(frames * 2), 4);
  for (int i = 0; i < frames; ++i)
    Put(b, uint16_t(int16_t(12000 * std::sin(2 * std::numbers::pi * 440 * i / rate))), 2);
  return b;
}

TEST(TrackDecoder, EveryRateComesOutAtTheVideosRateWithItsLengthKept) {
  struct {
    const char* what;
    TBytes data;
    int64_t frames;  // at 48 kHz
    int64_t tolerance;
  } cases[] = {
      // One second at 44.1 kHz is one second at 48 kHz.
      {"WAV 44.1 kHz", SineWav(44100, 44100), 48000, 64},
      {"WAV 48 kHz", SineWav(48000, 24000), 24000, 0},
      {"WAV 22.05 kHz", SineWav(22050, 44100), 96000, 64},
      // The bundled speech (11.0 s) and the stereo WMA.
      {"MP3", FileBytes(std::string(QV_TEST_DATA) + "/audio/jfk_vbr.mp3"), 528000, 4800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int64_t frames = MeasureTrackFrames(c.data, 48000);
    EXPECT_NEAR(double(frames), double(c.frames), double(c.tolerance));
  }
  const int64_t wma = MeasureTrackFrames(
      FileBytes(std::string(QV_TEST_DATA) + "/audio/silence_wma9_stereo.wma"), 48000);
  EXPECT_GT(wma, 0);
}

TEST(TrackDecoder, ReadsInPiecesRewindsAndMakesMonoStereo) {
  const TBytes wav = SineWav(44100, 4410);
  TTrackDecoder decoder(wav, 48000);
  std::vector<float> whole, piece(2 * 700);
  while (size_t n = decoder.Read(piece.data(), 700))
    whole.insert(whole.end(), piece.begin(), piece.begin() + std::ptrdiff_t(n) * 2);
  EXPECT_EQ(int64_t(whole.size()) / 2, decoder.Position());
  EXPECT_EQ(decoder.Read(piece.data(), 700), 0u);  // and stays at the end
  // Mono comes out on both channels, at the sine's level.
  float peak = 0;
  for (size_t i = 0; i < whole.size(); i += 2) {
    ASSERT_FLOAT_EQ(whole[i], whole[i + 1]);
    peak = std::max(peak, std::fabs(whole[i]));
  }
  EXPECT_NEAR(peak, 12000.0 / 32768, 0.02);
  // A track played again gives the same samples from its start.
  decoder.Rewind();
  std::vector<float> again(whole.size());
  EXPECT_EQ(decoder.Read(again.data(), whole.size() / 2), whole.size() / 2);
  EXPECT_EQ(again, whole);
}

TEST(TrackDecoder, BytesThatAreNoSoundAreRefusedWithAReason) {
  TBytes cut = SineWav(44100, 4410);
  cut.resize(20);
  for (const TBytes& bad : {TBytes{}, TBytes(4000, 0x5A), cut}) {
    try {
      TTrackDecoder decoder(bad, 48000);
      ADD_FAILURE() << "opened " << bad.size() << " bytes";
    } catch (const ETrackUnreadable& e) {
      EXPECT_NE(std::string(e.what()), "");
    }
  }
}

}  // namespace
}  // namespace qv
