#include "player/windows.h"

#include <malloc.h>

#include <QApplication>

#include "player/main_win.h"

#if defined(QV_HAVE_SHOW_WINDOW)
#include "show/window/slide_show.h"
#endif
#if defined(QV_HAVE_BROWSER_WINDOW)
#include "base/failure_guard.h"
#include "browser/window/full_screen.h"
#endif

namespace qv {

namespace {

void CloseIfOpen(TTinyTable& t) {
  try {
    if (t.Active()) t.Close();
  } catch (...) {
  }
}

// A closed window leaves its pictures' memory free but held by the allocator (in the
// arenas of the threads that decoded them); hand it back so the start page, and the next
// window, start from the page's own footprint.
void ReleaseFreedMemory() {
  ::malloc_trim(0);
}

}  // namespace

void RunSlideShow(TMainWin& w) {
  if (!w.ShowSettings) return;
  SwallowFailures("RunSlideShow", [&] {
    w.Catalogue.OpenImages(true);
    w.Catalogue.OpenMusic();
#if defined(QV_HAVE_SHOW_WINDOW)
    RunSlideShowWindow(w.Catalogue, *w.ShowSettings, w.screen(), !w.isVisible());
#endif
  });
  CloseIfOpen(w.Catalogue.ImageDB);
  CloseIfOpen(w.Catalogue.MusicDB);
  ReleaseFreedMemory();
}

void RunBrowser(TMainWin& w) {
  if (!w.ShowSettings) return;
  SwallowFailures("RunBrowser", [&] {
    w.Catalogue.OpenImages(false);
    w.Catalogue.OpenThumbs();
    w.Catalogue.OpenMusic();
#if defined(QV_HAVE_BROWSER_WINDOW)
    RunBrowserWindow(w.Catalogue, *w.ShowSettings, w.screen());
#endif
    w.repaint();
  });
  CloseIfOpen(w.Catalogue.ImageDB);
  CloseIfOpen(w.Catalogue.ThumbDB);
  CloseIfOpen(w.Catalogue.MusicDB);
  ReleaseFreedMemory();
}

}  // namespace qv
