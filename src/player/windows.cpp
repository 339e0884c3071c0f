#include "player/windows.h"

#include <malloc.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "base/failure_guard.h"
#include "picture/picture_source.h"
#include "player/main_win.h"

#if defined(QV_HAVE_SHOW_WINDOW)
#include "show/window/slide_show.h"
#endif
#if defined(QV_HAVE_BROWSER_WINDOW)
#include "browser/window/full_screen.h"
#endif

namespace qv {

namespace {

// A closed window leaves its pictures' memory free but held by the allocator (in the
// arenas of the threads that decoded them); hand it back so the start page, and the next
// window, start from the page's own footprint.
void ReleaseFreedMemory() {
  ::malloc_trim(0);
}

// The picture source both windows share, fitted to the start page's monitor.
TPictureSource* Pictures(TMainWin& w) {
  if (!w.Pictures) {
    QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    TPictureSource::TOptions options;
    options.Package = w.Session.Catalogue().Package();
    if (screen) options.FitWithin = screen->geometry().size() * screen->devicePixelRatio();
    w.Pictures = std::make_unique<TPictureSource>(options);
  }
  return w.Pictures.get();
}

// A window closed: its pictures are not kept for the start page.
void ForgetPictures(TMainWin& w) {
  if (!w.Pictures) return;
  w.Pictures->Cancel();
  w.Pictures->WaitIdle();
  w.Pictures->Clear();
}

}  // namespace

void RunSlideShow(TMainWin& w) {
  if (!w.Session.Settings()) return;
  SwallowFailures("RunSlideShow", [&] {
    w.Session.Catalogue().OpenImages(true);
    w.Session.Catalogue().OpenMusic();
#if defined(QV_HAVE_SHOW_WINDOW)
    RunSlideShowWindow(w.Session.Catalogue(), *w.Session.Settings(), w.screen(), !w.isVisible(),
                       Pictures(w));
#endif
  });
  ForgetPictures(w);
  w.Session.Catalogue().CloseImages();
  w.Session.Catalogue().CloseMusic();
  ReleaseFreedMemory();
}

void RunBrowser(TMainWin& w) {
  if (!w.Session.Settings()) return;
  SwallowFailures("RunBrowser", [&] {
    w.Session.Catalogue().OpenImages(false);
    w.Session.Catalogue().OpenThumbs();
    w.Session.Catalogue().OpenMusic();
#if defined(QV_HAVE_BROWSER_WINDOW)
    RunBrowserWindow(w.Session.Catalogue(), *w.Session.Settings(), w.screen(), nullptr,
                     Pictures(w));
#endif
    w.repaint();
  });
  ForgetPictures(w);
  w.Session.Catalogue().CloseImages();
  w.Session.Catalogue().CloseMusic();
  ReleaseFreedMemory();
}

}  // namespace qv
