/*
 * Plays a finished show file in a full screen slideshow window: a session opens the file, its
 * catalogue is moved to the starting record, and a modal window then runs on that catalogue and
 * the session's settings. The window lives in an inner scope, so it is destroyed before the
 * catalogue's images and music are closed.
 */
#include "maker/preview_runner.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

#include "app/show_session.h"
#include "show/window/slide_show.h"
#include "ui/audio_devices.h"
#include "ui/window_timer_qt.h"

namespace qv::maker {

void RunPreviewShow(const QString& show, int startRecord, QScreen* screen, qint64 markMs) {
  TShowSession session;
  session.Open(show.toStdString(), [] { return WaveOutAvailable(); });
  if (session.Result() != TStartupResult::Ok)
    throw std::runtime_error(
        QCoreApplication::translate("qv::maker::TMakerWindow", "the preview show cannot be read")
            .toStdString());
  TMediaCatalogue& cat = session.Catalogue();
  cat.OpenImages(true);
  cat.OpenMusic();
  cat.SeekRecord(startRecord);
  {
    TSlideShow slides(cat, *session.Settings(), screen, QtTimerFactory(), nullptr, nullptr);
    slides.setWindowState(Qt::WindowFullScreen);
    // The benchmark's mark: the time from F5 to the first picture on the screen.
    if (qEnvironmentVariableIsSet("QV_MAKER_PREVIEW_BENCH")) {
      // The timer is a child of the window and the window is the connection's context, so neither
      // outlives it.
      auto* poll = new QTimer(&slides);
      poll->setInterval(5);
      QObject::connect(poll, &QTimer::timeout, &slides, [&slides, poll, markMs] {
        if (!slides.Shown()) return;
        poll->stop();
        std::printf("preview first picture: %lld ms\n",
                    (long long)(QDateTime::currentMSecsSinceEpoch() - markMs));
        std::fflush(stdout);
        slides.done(0);
      });
      poll->start();
    }
    slides.exec();
  }
  cat.CloseImages();
  cat.CloseMusic();
}

}  // namespace qv::maker
