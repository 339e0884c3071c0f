// The cursor registry: the screen's cursors by number, as the windows name them.
//
// Standard numbers: 0 default, -1 none (hidden), -2 arrow, -3 cross, -4 I-beam,
// -6 ... -9 the four sizing arrows, -10 up arrow, -11 hourglass, -12 drag, -13 no drop,
// -14 and -15 the splitters, -16 multi-drag, -17 database wait, -18 no, -19 app start,
// -20 help, -21 pointing hand, -22 size all.
// The program's own cursor pictures, drawn here in code: 1225 open hand, 1782 closed
// hand, 1226 and 1227 magnifier, 1228 zoom, 1229 spot, 1230 hourglass, 1231 free hand,
// 1232 swallow, 1233 pen, 1780 cross. Any other number gives the default cursor.
#pragma once

#include <QCursor>

namespace qv {

enum TCursorNumber : int {
  crDefault = 0,
  crNone = -1,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crHourGlass = -11,
  crHandPoint = -21,
  crMyOpenHand = 1225,
  crMyManifier = 1226,
  crMyManifier2 = 1227,
  crMyZoom = 1228,
  crMySpot = 1229,
  crMyHourGlass = 1230,
  crMyFreeHand = 1231,
  crMySwallow = 1232,
  crMyPen = 1233,
  crMyCross = 1780,
  crMyCloseHand = 1782,
};

// The cursor registered under number n. REQUIRES: a QGuiApplication exists (the
// program's pictures are made on first use and kept).
QCursor CursorOf(int n);

// Shows the busy (hourglass) cursor over the whole application while it lives and
// restores the cursor that was there before on every way out, exceptions included.
class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  bool FActive = false;
};

}  // namespace qv
