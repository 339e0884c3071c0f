// The music's audio port over Qt Multimedia: a QMediaPlayer with a QAudioOutput on
// the default output, made on the first SetSource and freed by Release.
//
// The player's end-of-media and error signals reach OnEndOfMedia and OnError through
// the event loop, never from inside a call on this port, and only for the file loaded
// last: a signal of a released player or of an earlier file is dropped.
#pragma once

#include <QObject>
#include <cstdint>
#include <string>

#include "music/audio_port.h"

class QMediaPlayer;

namespace qv {

class TAudioPortQt : public QObject, public TAudioPort {
  Q_OBJECT
 public:
  explicit TAudioPortQt(QObject* parent = nullptr);
  ~TAudioPortQt() override;

  void SetSource(const std::string& path) override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  void Release() override;
  int64_t PositionMs() const override;
  int64_t DurationMs() const override;
  void SetPositionMs(int64_t ms) override;

 private:
  void Post(bool error);

  QMediaPlayer* FPlayer = nullptr;  // child of this; null while released
  // Counts loaded files; a posted signal carries the count of its file.
  uint64_t FGeneration = 0;
};

}  // namespace qv
