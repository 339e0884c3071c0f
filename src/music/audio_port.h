// The audio player the background music plays through: one file at a time. The
// program plays through its Qt implementation (ui/audio_port_qt.h); the tests use fakes.
//
// An implementation creates its playback machinery on the first SetSource after
// construction or Release, and frees it in Release. Any call may throw; the music
// logic ignores such failures step by step. Times are milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class TAudioPort {
 public:
  virtual ~TAudioPort() = default;

  // Loads the file at path (UTF-8), replacing whatever was loaded. The format is told
  // by the back end from the content and the extension. Does not start playing.
  virtual void SetSource(const std::string& path) = 0;
  virtual void Play() = 0;
  // Keeps the position; Play continues from there.
  virtual void Pause() = 0;
  // Stops playing; the position goes back to the start.
  virtual void Stop() = 0;
  // Stops and frees the playback machinery with the loaded file.
  virtual void Release() = 0;

  virtual int64_t PositionMs() const = 0;
  // 0 while unknown.
  virtual int64_t DurationMs() const = 0;
  virtual void SetPositionMs(int64_t ms) = 0;

  // Raised on the GUI thread: usually later from the event loop, but an implementation
  // may also raise them from inside SetSource or Play; the music logic copes with both.
  // The loaded file has played to its end.
  std::function<void()> OnEndOfMedia;
  // The loaded file cannot be played (missing decoder, damaged data, no output).
  std::function<void()> OnError;
};

}  // namespace qv
