/*
 * Plays one music file at a time through a player that SetSource makes when there is none and
 * Release deletes. Player signals go to Post, which queues them with the current FGeneration.
 * SetSource and Release both raise that number, so a signal queued before them no longer matches
 * and is dropped.
 */
#include "ui/audio_port_qt.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include "ui/event_guard.h"

namespace qv {

TAudioPortQt::TAudioPortQt(QObject* parent) : QObject(parent) {}

TAudioPortQt::~TAudioPortQt() {
  Release();
}

void TAudioPortQt::SetSource(const std::string& path) {
  // Raised before the new source is set, so a signal sent while loading already carries the new
  // file's number.
  ++FGeneration;
  if (!FPlayer) {
    FPlayer = new QMediaPlayer(this);
    auto* output = new QAudioOutput(FPlayer);  // the default output; the volume stays as it is
    FPlayer->setAudioOutput(output);
    connect(FPlayer, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
              if (status == QMediaPlayer::EndOfMedia) Post(false);
              if (status == QMediaPlayer::InvalidMedia) Post(true);
            });
    connect(FPlayer, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString&) {
              // A bad file may also report InvalidMedia, so OnError can run twice for it unless
              // the first call loads another file or releases the player.
              if (error != QMediaPlayer::NoError) Post(true);
            });
  }
  FPlayer->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void TAudioPortQt::Post(bool error) {
  // Queued, so that the handlers may release this player: it is never on the stack
  // when they run.
  QMetaObject::invokeMethod(
      this,
      [this, error, generation = FGeneration] {
        if (generation != FGeneration || !FPlayer) return;
        GuardEvent(error ? "music: player error" : "music: end of media", [&] {
          if (error && OnError) OnError();
          if (!error && OnEndOfMedia) OnEndOfMedia();
        });
      },
      Qt::QueuedConnection);
}

void TAudioPortQt::Play() {
  if (FPlayer) FPlayer->play();
}

void TAudioPortQt::Pause() {
  if (FPlayer) FPlayer->pause();
}

void TAudioPortQt::Stop() {
  if (FPlayer) FPlayer->stop();
}

void TAudioPortQt::Release() {
  ++FGeneration;
  if (!FPlayer) return;
  QMediaPlayer* player = FPlayer;
  FPlayer = nullptr;
  // Disconnected before stopping, so that stop and delete cannot post further signals from this
  // player.
  player->disconnect(this);
  player->stop();
  delete player;  // with its audio output
}

int64_t TAudioPortQt::PositionMs() const {
  return FPlayer ? FPlayer->position() : 0;
}

int64_t TAudioPortQt::DurationMs() const {
  return FPlayer ? FPlayer->duration() : 0;
}

void TAudioPortQt::SetPositionMs(int64_t ms) {
  if (FPlayer) FPlayer->setPosition(ms);
}

}  // namespace qv
