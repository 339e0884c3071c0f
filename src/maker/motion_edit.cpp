#include "maker/motion_edit.h"

#include <algorithm>
#include <cmath>

#include "show/motion_curve.h"
#include "show/show_rules.h"

namespace qv::maker {

TMotionHandle MotionHandleAt(const TMotionRect& r, double x, double y, double reachX,
                             double reachY) {
  const bool left = std::abs(x - r.X) <= reachX, right = std::abs(x - (r.X + r.W)) <= reachX;
  const bool top = std::abs(y - r.Y) <= reachY, bottom = std::abs(y - (r.Y + r.H)) <= reachY;
  // The nearer side wins when a small reach still takes in both.
  const bool isLeft = left && (!right || std::abs(x - r.X) <= std::abs(x - (r.X + r.W)));
  const bool isTop = top && (!bottom || std::abs(y - r.Y) <= std::abs(y - (r.Y + r.H)));
  if ((left || right) && (top || bottom)) {
    if (isTop) return isLeft ? TMotionHandle::TopLeft : TMotionHandle::TopRight;
    return isLeft ? TMotionHandle::BottomLeft : TMotionHandle::BottomRight;
  }
  if (x >= r.X && x <= r.X + r.W && y >= r.Y && y <= r.Y + r.H) return TMotionHandle::Move;
  return TMotionHandle::None;
}

TMotionRect DragMotionRect(const TMotionRect& from, TMotionHandle handle, double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) dx = dy = 0;
  const TMotionRect r = ProportionalRect(from);
  switch (handle) {
    case TMotionHandle::None:
      return r;
    case TMotionHandle::Move:
      return {std::clamp(r.X + dx, 0.0, 1 - r.W), std::clamp(r.Y + dy, 0.0, 1 - r.H), r.W, r.H};
    default:
      break;
  }
  const bool left = handle == TMotionHandle::TopLeft || handle == TMotionHandle::BottomLeft;
  const bool top = handle == TMotionHandle::TopLeft || handle == TMotionHandle::TopRight;
  // The fixed corner, and the directions away from it towards the dragged one.
  const double ax = left ? r.X + r.W : r.X, ay = top ? r.Y + r.H : r.Y;
  const double sx = left ? -1 : 1, sy = top ? -1 : 1;
  const double cornerX = (left ? r.X : r.X + r.W) + dx, cornerY = (top ? r.Y : r.Y + r.H) + dy;
  const double along = ((cornerX - ax) * sx + (cornerY - ay) * sy) / 2;
  // The room from the fixed corner to the picture's edges in the dragged direction.
  const double room = std::min(left ? ax : 1 - ax, top ? ay : 1 - ay);
  const double side = std::clamp(along, 1 / kMaxMotionZoom, std::max(room, 1 / kMaxMotionZoom));
  TMotionRect out{left ? ax - side : ax, top ? ay - side : ay, side, side};
  // A fixed corner too near an edge for the smallest side: the rectangle is pushed inside.
  return ProportionalRect(out);
}

double SlideOnScreenMs(const TSSExeSettings& s) {
  // The player's step: delays of 2 s and more get 200 ms more.
  const double delay = s.SS_DelayTime <= 0   ? kByHandSlideMs
                       : s.SS_DelayTime >= 2 ? double(s.SS_DelayTime) * 1000 + 200
                                             : double(s.SS_DelayTime) * 1000;
  if (!s.SS_UseEffects) return delay;
  // The transition of an ordinary effect (not the shorter cross-fade) at the show's speed.
  return delay + double(ShowEffectDurationMs(2, s.SS_TransitionalTime));
}

}  // namespace qv::maker
