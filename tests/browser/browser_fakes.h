// Fakes of the browser's ports: a view that records what the logic told it to draw, a
// frame that records where the logic put the strip and the panels, and a catalogue of
// images of known sizes that shows each fitted to a 1280 x 1024 screen. Selecting a
// thumbnail feeds the change back to the logic, as the real strip does.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "browser/full_screen_logic.h"
#include "support/fake_timer.h"
#include "view/fit_rule.h"

namespace qv::test {

// Draws nothing: keeps what it was told last. UserMoves is the view moving the picture
// by itself (a drag, a select-zoom rectangle), which it reports to the logic.
class TFakeView : public TBrowserView {
 public:
  TFullScreenLogic* Logic = nullptr;
  double Zoom = 100;
  TViewPoint Scroll;
  int Tells = 0;
  TViewMouseMode Mode = TViewMouseMode::None;
  TMouseCursor Cursor = TMouseCursor::Default;
  int CursorSets = 0;
  bool Focus = true;
  int Locks = 0, Repaints = 0;

  void SetZoomScroll(double z, TViewPoint s) override {
    Zoom = z;
    Scroll = s;
    ++Tells;
  }
  void SetMouseMode(TViewMouseMode m) override { Mode = m; }
  void SetCursor(TMouseCursor c) override {
    Cursor = c;
    ++CursorSets;
  }
  bool HasFocus() const override { return Focus; }
  void SetFocus() override { Focus = true; }
  void LockPainting() override { ++Locks; }
  void UnlockPainting() override {
    if (--Locks == 0) ++Repaints;
  }
  void UserMoves(double z, TViewPoint s) {
    Zoom = z;
    Scroll = s;
    Logic->ImageViewViewChange(z, s);
  }
};

class TFakeFrame : public TBrowserFrame {
 public:
  TFullScreenLogic* Logic = nullptr;
  int Width = 1280, Height = 1024;
  int Items = 0;
  int Focused = -1;
  int StripTopValue = 0;
  bool PointerInStrip = false;
  int Reveals = 0;
  std::string Status;
  int StatusWrites = 0;
  int PanelLeft = kInfoPanelParked, PanelTop = 0;
  int Fills = 0;
  bool Magnifier = false;
  int MagnifierRepaints = 0;
  std::vector<double> Copies;  // factors of the scaled copies made
  bool Clipped = false;
  int Busy = 0;
  bool Closed = false;

  int ThumbnailCount() const override { return Items; }
  void SelectThumbnail(int index, bool) override {
    Focused = index;
    if (Logic) Logic->ListViewChange(index);
  }
  void SetStripTop(int top) override { StripTopValue = top; }
  bool MouseInStrip() const override { return PointerInStrip; }
  void RevealStrip() override { ++Reveals; }
  void SetStatusLine(const std::string& text) override {
    Status = text;
    ++StatusWrites;
  }
  void MoveInfoPanel(int left, int top) override {
    PanelLeft = left;
    PanelTop = top;
  }
  void FillInfoPanel() override { ++Fills; }
  void ShowMagnifier(bool on) override { Magnifier = on; }
  void RepaintMagnifier() override { ++MagnifierRepaints; }
  bool MakeMagnifiedCopy(double f) override {
    Copies.push_back(f);
    return true;
  }
  void ClipCursorToImage(bool on) override { Clipped = on; }
  void BeginBusy() override { ++Busy; }
  void EndBusy() override { --Busy; }
  void Close() override { Closed = true; }
};

struct TFakeImage {
  std::string Name;
  int Width, Height;
  int64_t Size;
  bool Alpha = false;
};

class TFakeCatalogue : public TBrowserCatalogue {
 public:
  std::vector<TFakeImage> Images;
  // Steps show the strip's 120-pixel thumbnail until PictureArrived.
  bool StandIns = false;
  std::vector<int> Loads;   // the positions shown
  std::vector<int> Wholes;  // the positions whose whole picture was asked for
  std::vector<std::vector<TPositionWish>> Preloads;
  int Cur = -1;
  TShownPicture ShowPosition(int position, TBrowserLevel level) override {
    if (level == TBrowserLevel::Whole) {
      Wholes.push_back(position);
      if (position == Cur) return Shown;
    }
    Loads.push_back(position);
    Cur = position;
    const TFakeImage& image = Images[size_t(position)];
    Shown = {image.Width, image.Height, FittedSize(image.Width, image.Height, 1280, 1024).Width,
             image.Alpha, StandIns};
    if (StandIns) Shown.HeldWidth = 120;
    return Shown;
  }
  void Preload(const std::vector<TPositionWish>& wishes) override { Preloads.push_back(wishes); }
  int ImageCount() const override { return int(Images.size()); }
  std::string CurFileName() const override { return Cur < 0 ? "" : Images[size_t(Cur)].Name; }
  int64_t CurFileSize() const override { return Cur < 0 ? 0 : Images[size_t(Cur)].Size; }
  double CurFileDateTime() const override { return 0; }
  TShownPicture Shown;
};

// A browser on n images of w x h (named "D:\Fotos\IMG_<i>.JPG", 1000 bytes each) in a
// 1280 x 1024 window, shown: the first image is current.
struct TBrowserRig {
  TFakeClock Clock;
  TFakeView View;
  TFakeFrame Frame;
  TFakeCatalogue Catalogue;
  std::unique_ptr<TFullScreenLogic> Logic;

  TBrowserRig(int n, int w, int h, TBrowserOptions options = {1, 0}) {
    for (int i = 0; i < n; ++i)
      Catalogue.Images.push_back({"D:\\Fotos\\IMG_" + std::to_string(i) + ".JPG", w, h, 1000});
    Frame.Items = n;
    Logic = std::make_unique<TFullScreenLogic>(View, Frame, Catalogue, options, Clock.Factory());
    Frame.Logic = Logic.get();
    View.Logic = Logic.get();
    Logic->WindowResized(Frame.Width, Frame.Height);
    Logic->ViewResized(Frame.Width, Frame.Height, 1);
    Logic->TotalSize = 1000 * n;
    Logic->FormShow();
  }
  // Shows image index, then the user brings it to zoom and scroll (as with a select-zoom
  // rectangle and a drag).
  void At(int index, double zoom, TViewPoint scroll = {}) {
    Frame.SelectThumbnail(index, true);
    View.UserMoves(zoom, scroll);
  }
};

}  // namespace qv::test
