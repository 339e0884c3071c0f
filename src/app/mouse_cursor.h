// The mouse cursors the windows show, as their logic names them. The Qt layer
// (ui/cursors.h) turns each into a QCursor: the desktop's own shapes, and the program's
// own pictures drawn in code.
#pragma once

namespace qv {

enum class TMouseCursor {
  // The desktop's shapes.
  Default,  // the window's usual arrow
  None,     // hidden
  Arrow,
  Cross,
  IBeam,
  SizeNS,  // the vertical double arrow
  SizeWE,  // the horizontal double arrow
  SizeAll,
  HourGlass,  // busy
  HandPoint,  // the pointing hand of links and buttons
  // The program's own pictures.
  OpenHand,
  ClosedHand,  // dragging a picture
  Magnifier,
  Magnifier2,  // drawn as Magnifier
  Zoom,
  Spot,
  OwnHourGlass,
  FreeHand,
  Swallow,
  Pen,
  OwnCross,  // a thin cross hair with an open centre
};

}  // namespace qv
