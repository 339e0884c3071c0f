// The ports the slideshow engine talks through. The window implements them over its
// widgets (src/show/window); the tests implement them with fakes on a virtual clock.
// Every port is borrowed by the engine and must outlive it.
#pragma once

#include <cstdint>
#include <vector>

#include "app/catalogue.h"
#include "app/settings_record.h"
#include "music/music_port.h"

namespace qv {

// The mouse cursor over the whole window (screen and view alike).
enum class TShowCursor { Hidden, Default, Busy };

// The picture side of the window.
class TShowView {
 public:
  virtual ~TShowView() = default;
  // Shows the picture of a record of "Images" (0-based), fitted to the screen; the
  // blank picture when there is none (-1) or it cannot be read or decoded.
  virtual void ShowImage(int32_t record) = 0;
  // Background colour, zoom filter (smooth or nearest pixel) and fitting (large
  // pictures are always reduced; small ones enlarged only when enlargeSmall).
  virtual void SetupView(TColor background, bool smooth, bool enlargeSmall) = 0;
  // The blank picture; aborts a running transition.
  virtual void Blank() = 0;
  virtual bool TransitionRunning() const = 0;
  // Captures what the view shows now (caption included) as the next start picture.
  virtual void PrepareTransition() = 0;
  // Animates to the present composition; listNumber is the show's effect list number
  // (1 ... 156), durationMs the length (<= 0 counts as 1). Returns at once.
  virtual void RunTransition(int listNumber, int durationMs) = 0;
  // Nested; unlocking to zero repaints at once.
  virtual void LockPainting() = 0;
  virtual void UnlockPainting() = 0;
  virtual void SetCursor(TShowCursor c) = 0;
  virtual bool HasFocus() const = 0;
  virtual void TakeFocus() = 0;
  // Gives the view the focus only when the application is active and it lacks it.
  virtual void FocusIfActive() = 0;
};

// The control bar and the pause notice.
class TShowPanel {
 public:
  virtual ~TShowPanel() = default;
  // Shown: brought to the front and repainted at once.
  virtual void SetPanelVisible(bool visible) = 0;
  // The Play button (true) or the Pause button (false) at their shared place.
  virtual void ShowPlayButton(bool play) = 0;
  // The position bar (minimum 0) and its label "position / maximum".
  virtual void SetPosition(int position, int maximum) = 0;
  // The pause notice, shown while the engine is paused.
  virtual void SetPauseNoticeVisible(bool visible) = 0;
  // The pointer lies on the panel while it is visible (edges included).
  virtual bool MouseInPanel() const = 0;
};

// The window around the engine.
class TShowHost {
 public:
  virtual ~TShowHost() = default;
  // The information box "幻灯播放结束。"; returns when the viewer dismisses it.
  virtual void ShowEndMessage() = 0;
  // Ends the window's modal loop.
  virtual void CloseWindow() = 0;
  // Drops the key presses queued while the last key was handled.
  virtual void FlushKeyMessages() = 0;
  // Keeps the desktop from blanking the screen while the show runs (and stops doing
  // so); both are harmless no-ops where the desktop offers nothing.
  virtual void InhibitScreenSaver() = 0;
  virtual void UnInhibitScreenSaver() = 0;
};

// Decoding ahead of the show: told which records of "Images" (0-based) will be shown
// next, most likely first, as ShowImage will name them. Work for records no longer
// wanted may be dropped.
class TShowPrefetch {
 public:
  virtual ~TShowPrefetch() = default;
  virtual void Want(const std::vector<int32_t>& records) = 0;
};

}  // namespace qv
