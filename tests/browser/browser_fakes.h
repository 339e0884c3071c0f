// Fakes of the browser's ports: a view with a settable picture and zoom, a frame that
// records where the logic put the strip and the panels, and a catalogue of images
// of known sizes. Selecting a thumbnail feeds the change back to the logic, as the
// real strip does.
#pragma once

#include <string>
#include <vector>

#include "browser/full_screen_logic.h"
#include "support/fake_timer.h"

namespace qv::test {

class TFakeView : public TBrowserView {
 public:
  int PicW = 1, PicH = 1;
  bool Alpha = false;
  TPictureFacts FactsValue;
  int W = 1280, H = 1024;
  double ZoomValue = 100;
  int SX = 0, SY = 0;
  TViewMouseMode Mode = TViewMouseMode::Pan;
  TMouseCursor CursorValue = TMouseCursor::Default;
  bool Focus = true;
  int Locks = 0, Repaints = 0;
  bool InSelection = false;
  // The picture is shown at ZoomValue with its top left at the view's top left.
  int PictureWidth() const override { return PicW; }
  int PictureHeight() const override { return PicH; }
  bool HasAlpha() const override { return Alpha; }
  const TPictureFacts& Facts() const override { return FactsValue; }
  int ClientWidth() const override { return W; }
  int ClientHeight() const override { return H; }
  double Zoom() const override { return ZoomValue; }
  void SetZoom(double z) override { ZoomValue = z; }
  void ZoomAbout(double z, int, int) override { ZoomValue = z; }
  int ScrollX() const override { return SX; }
  int ScrollY() const override { return SY; }
  void SetScroll(int x, int y) override { SX = x, SY = y; }
  TViewMouseMode MouseMode() const override { return Mode; }
  void SetMouseMode(TViewMouseMode m) override { Mode = m; }
  TMouseCursor Cursor() const override { return CursorValue; }
  void SetCursor(TMouseCursor c) override { CursorValue = c; }
  bool HasFocus() const override { return Focus; }
  void SetFocus() override { Focus = true; }
  void LockPainting() override { ++Locks; }
  void UnlockPainting() override {
    if (--Locks == 0) ++Repaints;
  }
  bool SelectionContains(int, int) const override { return InSelection; }
  void ScreenToPicture(int x, int y, double& px, double& py) const override {
    px = (x + SX) * 100.0 / ZoomValue;
    py = (y + SY) * 100.0 / ZoomValue;
  }
  // The zoom each settled step stood at.
  void ZoomSettled() override { SettledZooms.push_back(ZoomValue); }
  std::vector<double> SettledZooms;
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
};

class TFakeCatalogue : public TBrowserCatalogue {
 public:
  TFakeView* View = nullptr;
  std::vector<TFakeImage> Images;
  std::vector<int> Loads;
  std::vector<std::vector<int>> Preloads;
  int Cur = -1;
  void Preload(const std::vector<int>& indices) override { Preloads.push_back(indices); }
  void LoadImage(int index) override {
    Loads.push_back(index);
    Cur = index;
    View->PicW = Images[size_t(index)].Width;
    View->PicH = Images[size_t(index)].Height;
  }
  int ImageCount() const override { return int(Images.size()); }
  std::string CurFileName() const override { return Cur < 0 ? "" : Images[size_t(Cur)].Name; }
  int64_t CurFileSize() const override { return Cur < 0 ? 0 : Images[size_t(Cur)].Size; }
  double CurFileDateTime() const override { return 0; }
};

// A browser on n images of w x h (named "D:\Fotos\IMG_<i>.JPG", 1000 bytes each),
// shown: the first image is current.
struct TBrowserRig {
  TFakeClock Clock;
  TFakeView View;
  TFakeFrame Frame;
  TFakeCatalogue Catalogue;
  std::unique_ptr<TFullScreenLogic> Logic;

  TBrowserRig(int n, int w, int h, TBrowserOptions options = {1, 0}) {
    for (int i = 0; i < n; ++i)
      Catalogue.Images.push_back({"D:\\Fotos\\IMG_" + std::to_string(i) + ".JPG", w, h, 1000});
    Catalogue.View = &View;
    Frame.Items = n;
    Logic = std::make_unique<TFullScreenLogic>(View, Frame, Catalogue, options, Clock.Factory());
    Frame.Logic = Logic.get();
    Logic->WindowResized(Frame.Width, Frame.Height);
    Logic->TotalSize = 1000 * n;
    Logic->FormShow();
  }
  // Shows image index at zoom, as the user would reach it.
  void At(int index, double zoom) {
    Frame.SelectThumbnail(index, true);
    View.ZoomValue = zoom;
  }
};

}  // namespace qv::test
