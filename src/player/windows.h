// What the start page's Play and Browse buttons run: the catalogue is opened, the
// slideshow or the browser window is shown modally and freed, the cursors are closed
// again. Failures are swallowed: the windows report their own conditions.
//
// The windows come from their own libraries (qv_show_window, qv_browser_window); when
// a library is not part of the build, its button opens and closes the catalogue only.
#pragma once

namespace qv {

class TMainWin;

void RunSlideShow(TMainWin& w);
void RunBrowser(TMainWin& w);

}  // namespace qv
