/*
 * Runs the full-screen browser dialog: it builds the widgets, offers them to TFullScreenLogic
 * through three ports and turns Qt events back into calls on that logic. A picture travels from
 * the source into FShownDoc and on into ImageView, with its thumbnail standing in when it is not
 * decoded yet. FShownDoc and FStandIn are shared by these steps and tell whether a late answer
 * still concerns the picture on screen. The ports have to exist before the logic, and the logic
 * before the widgets' callbacks are attached.
 */
#include "browser/window/full_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

#include "browser/info_texts.h"
#include "browser/magnifier_geometry.h"
#include "browser/window/info_panel.h"
#include "browser/window/thumb_strip.h"
#include "picture/picture_source.h"
#include "compose/colors.h"
#include "ui/cursors.h"
#include "ui/event_guard.h"
#include "ui/fonts.h"
#include "ui/image_view.h"
#include "ui/input_helpers.h"
#include "ui/key_input.h"
#include "ui/music_qt.h"
#include "ui/window_timer_qt.h"

namespace qv {

namespace {
constexpr int kStatusHeight = 22;

// The magnifier's surface: a child of the view that takes no input, so the view keeps
// receiving the mouse.
class TPaintPanel : public QWidget {
 public:
  TPaintPanel(QWidget* parent, std::function<void(QPainter&)> paint)
      : QWidget(parent), FPaint(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt does not clear the panel before painting, so FPaint has to cover all of it. PaintBoxPaint
    // does so by filling the background before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setEnabled(false);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    GuardEvent("PaintBoxPaint", [&] { FPaint(p); });
  }

 private:
  std::function<void(QPainter&)> FPaint;
};
}  // namespace

// ---------------------------------------------------------------- ports

class TFullScreen::TViewPort : public TBrowserView {
 public:
  explicit TViewPort(TImageView& v) : V(v) {}
  void SetZoomScroll(double percent, TViewPoint scroll) override {
    Quietly([&] {
      // Values the view already has are not set again. The scroll is compared after the zoom is
      // set, so the test sees whatever scroll the zoom change left behind.
      if (V.Zoom() != percent) V.SetZoom(percent);
      const QPoint p(int(std::lround(scroll.X)), int(std::lround(scroll.Y)));
      if (V.Scroll() != p) V.SetScroll(p);
    });
  }
  void SetMouseMode(TViewMouseMode m) override {
    V.SetMouseMode(m == TViewMouseMode::Pan          ? TMouseMode::Pan
                   : m == TViewMouseMode::SelectZoom ? TMouseMode::SelectZoom
                                                     : TMouseMode::None);
  }
  void SetCursor(TMouseCursor c) override { V.SetCursorShape(c); }
  bool HasFocus() const override { return V.hasFocus(); }
  void SetFocus() override { V.setFocus(); }
  void LockPainting() override { V.LockPainting(); }
  void UnlockPainting() override { V.UnlockPainting(); }
  // Runs f, which changes the view on the logic's or the window's behalf: the view's
  // change reports meanwhile are echoes, not the user's moves.
  template <class F>
  void Quietly(F&& f) {
    // The earlier value is put back rather than false, so a nested call does not end the quiet of
    // the outer one. The restoring happens in a destructor and therefore also when f throws.
    const bool was = Quiet;
    Quiet = true;
    struct TRestore {
      bool& Flag;
      bool Was;
      ~TRestore() { Flag = Was; }
    } restore{Quiet, was};
    f();
  }
  TImageView& V;
  bool Quiet = false;
};

class TFullScreen::TFramePort : public TBrowserFrame {
 public:
  explicit TFramePort(TFullScreen& w) : W(w) {}
  int ThumbnailCount() const override { return W.ListView->Count(); }
  void SelectThumbnail(int index, bool select) override {
    W.ListView->SelectThumbnail(index, select);
  }
  void SetStripTop(int top) override { W.TopPanel->move(W.TopPanel->x(), top); }
  bool MouseInStrip() const override { return MouseInPanel(W.TopPanel); }
  void RevealStrip() override {
    W.ListView->MakeVisible(W.ListView->FocusedIndex());
    FocusIfActive(W.ListView);
  }
  void SetStatusLine(const std::string& text) override {
    W.Panel2->setText(QString::fromStdString(text));
  }
  void MoveInfoPanel(int left, int top) override {
    W.InfoPanel->move(left, top);
    W.InfoPanel->raise();
  }
  void FillInfoPanel() override { W.FillInfoPanel(); }
  void ShowMagnifier(bool on) override {
    if (on) {
      W.PaintPanel->setGeometry(W.ImageView->rect());
      W.PaintPanel->clearMask();
      W.PaintPanel->show();
      W.PaintPanel->raise();
      // The paint panel was just raised above its siblings in the view and would otherwise cover
      // the information panel.
      W.InfoPanel->raise();
    } else {
      W.PaintPanel->hide();
    }
  }
  void RepaintMagnifier() override { W.PaintPanel->repaint(); }
  // The whole picture is fetched first because the view may hold only a fitted, smaller raster.
  // Sides are rounded like the scaled length in MagnifierSpan, so both agree on the copy's size:
  // 2001 at 1.5 is 3001.5 and becomes 3002. At factor 1 a plain copy is enough. The result is
  // false when no image could be made.
  bool MakeMagnifiedCopy(double f) override {
    W.EnsureWholePicture();
    const QImage& pic = W.ImageView->Picture();
    if (f == 1) {
      W.MagnifiedCopy = pic.copy();
    } else {
      const int w = int(std::nearbyint(f * pic.width())), h = int(std::nearbyint(f * pic.height()));
      W.MagnifiedCopy = pic.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return !W.MagnifiedCopy.isNull();
  }
  void ClipCursorToImage(bool on) override { W.ClipCursorToImage(on); }
  void BeginBusy() override { QApplication::setOverrideCursor(CursorOf(TMouseCursor::HourGlass)); }
  void EndBusy() override { QApplication::restoreOverrideCursor(); }
  void Close() override { W.CloseButtonClick(); }
  TFullScreen& W;
};

class TFullScreen::TCataloguePort : public TBrowserCatalogue {
 public:
  explicit TCataloguePort(TFullScreen& w) : W(w) {}
  TShownPicture ShowPosition(int position, TBrowserLevel level) override {
    return W.ShowPosition(position, level);
  }
  void Preload(const std::vector<TPositionWish>& wishes) override { W.PreloadImages(wishes); }
  int ImageCount() const override { return W.FCatalogue.ImageCount(); }
  std::string CurFileName() const override {
    return W.FShownDoc ? W.FShownDoc->Stored.FileName : std::string();
  }
  int64_t CurFileSize() const override { return W.FShownDoc ? W.FShownDoc->Stored.FileSize : 0; }
  double CurFileDateTime() const override {
    return W.FShownDoc ? W.FShownDoc->Stored.FileDateTime : 0;
  }
  TFullScreen& W;
};

// ---------------------------------------------------------------- window

TFullScreen::TFullScreen(TMediaCatalogue& catalogue, const TSSExeSettings& settings,
                         QScreen* screen, TMusicPort* music, QWidget* parent,
                         TPictureSource* source)
    : QDialog(parent), FCatalogue(catalogue), FSettings(settings), FMusic(music) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setModal(true);
  // Without a given screen the primary one is used, and without that a fixed area, so the geometry
  // below has a size to work with in either case.
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  setGeometry(area);
  setFont(SongFont(12));

  ImageView = new TImageView(this);
  ImageView->setGeometry(0, 0, area.width(), area.height());
  ImageView->SetBackgroundColor(ColorFromTColor(settings.FullBKColor));
  ImageView->SetZoomFilter(TZoomFilter::Smooth);
  ImageView->SetWheelEnabled(false);
  ImageView->SetFitMode(false);  // the logic sets the zoom and the mouse mode
  ImageView->setFocusPolicy(Qt::StrongFocus);
  ImageView->setMouseTracking(true);

  PaintPanel = new TPaintPanel(ImageView, [this](QPainter& p) { PaintBoxPaint(p); });
  PaintPanel->setGeometry(0, 0, 100, 100);
  PaintPanel->hide();

  InfoPanel = new TInfoPanel(ImageView);  // placed by the logic

  TopPanel = new QWidget(this);
  TopPanel->setGeometry(0, 0, area.width(), kTopPanelHeight);
  TopPanel->setAutoFillBackground(true);
  ListView = new TThumbStrip(TopPanel);
  ListView->setGeometry(0, 0, area.width(), kTopPanelHeight - kStatusHeight);
  Panel2 = new QLabel(TopPanel);
  Panel2->setGeometry(0, kTopPanelHeight - kStatusHeight, area.width(), kStatusHeight);
  Panel2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Panel2->setTextFormat(Qt::PlainText);
  Panel2->setFrameShape(QFrame::Panel);
  Panel2->setFrameShadow(QFrame::Raised);
  Panel2->setAutoFillBackground(true);
  CloseButton = new QToolButton(Panel2);
  CloseButton->setGeometry(area.width() - 25, 2, 22, 18);
  CloseButton->setAutoRaise(true);
  CloseButton->setText("×");
  CloseButton->setToolTip("关闭");
  CloseButton->setCursor(Qt::PointingHandCursor);
  connect(CloseButton, &QToolButton::clicked, this,
          [this] { GuardEvent("CloseButtonClick", [&] { CloseButtonClick(); }); });
  ChkMusic = new QCheckBox("背景音乐", Panel2);
  ChkMusic->setGeometry(area.width() - 150, 2, 113, 17);
  ChkMusic->setToolTip("播放背景音乐");
  ChkMusic->setVisible(catalogue.HasMusic());
  // A player passed in by the caller is used as it is. Otherwise one is made only when the
  // catalogue has music, so FMusic can stay null and its users have to check it.
  if (!FMusic && catalogue.HasMusic()) {
    FOwnMusic = NewQtMusic(catalogue, QtTimerFactory());
    FMusic = FOwnMusic.get();
  }
  // clicked is sent for the user's clicks but not for setChecked, so setting the box from code
  // would not start or stop the music.
  connect(ChkMusic, &QCheckBox::clicked, this, [this](bool on) {
    TBusyCursor busy;
    GuardEvent("ChkMusicClick", [&] {
      if (FMusic) FMusic->ChkMusicClick(on);
    });
  });

  FViewPort = std::make_unique<TViewPort>(*ImageView);
  FFramePort = std::make_unique<TFramePort>(*this);
  if (!source) {
    TPictureSource::TOptions options;
    options.Package = catalogue.Package();
    // The screen's geometry is in logical pixels, and the ratio turns it into device pixels: 1920
    // x 1080 at a ratio of 1.5 asks for pictures fitted to 2880 x 1620.
    options.FitWithin = area.size() * (screen ? screen->devicePixelRatio() : 1.0);
    FOwnSource = std::make_unique<TPictureSource>(options);
    source = FOwnSource.get();
  }
  // FSource is a plain pointer to either the window's own source or the caller's. The destructor
  // still calls Cancel on it, so a caller's source has to outlive the window.
  FSource = source;
  ListView->UseSource(source);
  FCataloguePort = std::make_unique<TCataloguePort>(*this);
  FLogic = std::make_unique<TFullScreenLogic>(
      *FViewPort, *FFramePort, *FCataloguePort,
      TBrowserOptions{settings.BestFitWhenOpen, settings.MouseWheelFunction}, QtTimerFactory());
  FLogic->WindowResized(area.width(), area.height());
  ReportViewSize();
  // The callbacks from here on use FLogic without a null check, so they are attached only once it
  // exists and knows the window's and the view's size.
  ListView->OnChange = [this](int index) {
    GuardEvent("ListViewChange", [&] { FLogic->ListViewChange(index); });
  };
  // The view moved the picture by itself (a drag, a select-zoom rectangle, a new size):
  // the logic takes the zoom and scroll into its viewport.
  ImageView->OnViewChange = [this] {
    if (FViewPort->Quiet) return;
    GuardEvent("ImageViewViewChange", [&] {
      const QPoint scroll = ImageView->Scroll();
      FLogic->ImageViewViewChange(ImageView->Zoom(), {double(scroll.x()), double(scroll.y())});
    });
  };
  ImageView->OnAfterPaint = [this](QPainter& p) {
    GuardEvent("ImageViewDrawBackBuffer", [&] { ImageViewDrawBackBuffer(p); });
  };
  // Key preview (Escape and Enter close the window whichever of its controls has the
  // focus) and the view's events, which reach the logic before the view acts on them.
  qApp->installEventFilter(this);
}

TFullScreen::~TFullScreen() {
  // No answer of the source may reach this window once it is gone.
  FSource->Cancel();
  // The child widgets are deleted by the base class, after this class's members such as FLogic are
  // gone. Removing the filter and clearing the callbacks keeps events during that time from
  // reaching a destroyed logic.
  qApp->removeEventFilter(this);
  ClipCursorToImage(false);
  ImageView->OnViewChange = nullptr;
  ImageView->OnAfterPaint = nullptr;
  ListView->OnChange = nullptr;
}

// The sum of the file sizes is handed to the logic. RunBrowserWindow calls this before exec, so
// the total and the strip's items are there when FormShow runs.
void TFullScreen::LoadThumbnails() {
  TBusyCursor busy;
  GuardEvent("LoadThumbnails", [&] { FLogic->TotalSize = ListView->LoadThumbnails(FCatalogue); });
}

void TFullScreen::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A window gets further show events, for instance when it is hidden and shown again, but the
  // logic's start must run once.
  if (FShown) return;
  FShown = true;
  ReportViewSize();  // the pixel ratio of the screen the window is shown on
  GuardEvent("FormShow", [&] { FLogic->FormShow(); });
  ImageView->setFocus();
  // Should the view not paint soon (hidden, minimised), the thumbnails decode anyway.
  QTimer::singleShot(300, ListView, [strip = ListView] {
    if (!strip->DecodingStarted()) strip->StartDecoding();
  });
}

void TFullScreen::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // FLogic is null until late in the constructor. A resize delivered before then is ignored, and
  // the constructor reports the size itself.
  if (FLogic) GuardEvent("FormResize", [&] { FLogic->WindowResized(width(), height()); });
}

void TFullScreen::CloseButtonClick() {
  close();
}

void TFullScreen::reject() {
  // Escape reaches the dialog only when no filter took it; close the same way.
  close();
}

void TFullScreen::closeEvent(QCloseEvent* e) {
  // The flag limits releasing the pointer and stopping the music to one run, even if more than one
  // close event arrives.
  if (!FClosing) {
    FClosing = true;
    ClipCursorToImage(false);
    GuardEvent("FormClose", [&] {
      if (FMusic) FMusic->StopMusic();
    });
  }
  QDialog::closeEvent(e);
  // Ends the modal loop started by exec, which lets RunBrowserWindow go on to destroy the window.
  done(0);
}

void TFullScreen::FillInfoPanel() {
  InfoPanel->Fill(InfoPanelTexts(ImageView->Facts(), FCataloguePort->CurFileName(),
                                 FCataloguePort->CurFileSize(), FCataloguePort->CurFileDateTime()));
}

// The pixel ratio travels with the size because it can differ between screens. This runs from the
// constructor, at the first show and before the view handles a resize of its own.
void TFullScreen::ReportViewSize() {
  GuardEvent("ViewResized", [&] {
    FLogic->ViewResized(ImageView->ViewWidthPx(), ImageView->ViewHeightPx(),
                        ImageView->devicePixelRatioF());
  });
}

int32_t TFullScreen::RecordOf(int position) const {
  return FCatalogue.RecordAt(position);
}

// Width and Height are the size of the whole picture, while HeldWidth is that of the raster
// actually in the view. A 4000 wide picture held in a 1920 wide raster reports 4000 and 1920, from
// which the logic can tell that only a reduced version is there.
TShownPicture TFullScreen::ShownPicture() const {
  TShownPicture shown;
  shown.Width = ImageView->PictureWidth();
  shown.Height = ImageView->PictureHeight();
  shown.HeldWidth = ImageView->Picture().width();
  shown.Alpha = ImageView->HasAlpha();
  shown.StandIn = FStandIn;
  return shown;
}

TShownPicture TFullScreen::ShowPosition(int position, TBrowserLevel level) {
  const int32_t record = RecordOf(position);
  // Asking for the whole level of the record already shown keeps the picture in place and only
  // requests more pixels. The fitted level reloads even the same record. As the whole picture is
  // requested and not waited for, the returned facts may still describe the fitted raster.
  if (!FShownDoc || FShownDoc->Record != record || level == TBrowserLevel::Fitted) {
    FCatalogue.SeekImage(position);
    ShowImage(position, record);
  }
  if (level == TBrowserLevel::Whole) AskWholePicture();
  return ShownPicture();
}

void TFullScreen::ShowImage(int index, int32_t record) {
  FStandIn = false;
  TDocumentPtr doc = record >= 0 ? FSource->Find(record, TPictureLevel::Fitted) : nullptr;
  // A step to a picture not decoded ahead shows its thumbnail at once and the picture
  // when a worker has it: the window's thread never decodes one. The first picture of
  // the window has nothing to stand in for, and is taken at once.
  if (!doc && record >= 0 && FFirstShown && ShowStandIn(index, record)) return;
  FFirstShown = true;
  FShownDoc = doc ? doc : record >= 0 ? FSource->Get(record, TPictureLevel::Fitted) : nullptr;
  SetViewPicture(FShownDoc);
}

void TFullScreen::SetViewPicture(const TDocumentPtr& doc) {
  // The logic places the new picture (it is told what the view holds): the view's own
  // clamping of the old zoom and scroll is no move of the user's.
  FViewPort->Quietly([&] {
    // The size passed on is that of the whole picture and not of doc->Image, so zoom and picture
    // coordinates keep their meaning when the raster is smaller. A null or undecoded document
    // blanks the view.
    if (doc && doc->Facts.Decoded)
      ImageView->SetPicture(doc->Image, doc->Facts, QSize(doc->Facts.Width, doc->Facts.Height));
    else
      ImageView->Blank();
  });
}

// Shows the thumbnail stretched to the whole picture's size and asks a worker for the real one.
// When it returns false nothing has been changed, and ShowImage falls back to waiting for the
// picture.
bool TFullScreen::ShowStandIn(int index, int32_t record) {
  if (index < 0 || index >= ListView->Count()) return false;
  const TMyMCThumbnail& item = ListView->Item(index);
  // The thumbnail record's size of the whole picture; without a sensible one the zoom
  // could not be set for the picture, which is then taken the slow way.
  constexpr int kMaxSide = 1 << 16;
  QSize whole(item.Width, item.Height);
  if (whole.width() <= 0 || whole.height() <= 0 || whole.width() > kMaxSide ||
      whole.height() > kMaxSide)
    return false;
  QImage picture = ListView->ThumbnailPicture(index);
  if (picture.isNull()) {
    // Without a thumbnail yet, one pixel in the background colour takes its place. The view still
    // gets the right picture size, so the logic can set the zoom as usual.
    picture = QImage(1, 1, QImage::Format_RGB32);
    picture.fill(ImageView->BackgroundColor());
  } else if ((picture.width() > picture.height() && whole.width() < whole.height()) ||
             (picture.width() < picture.height() && whole.width() > whole.height())) {
    // For example, a 90 x 120 thumbnail whose record says 4000 x 3000 makes the whole size 3000 x
    // 4000. Left unturned, the thumbnail would be stretched out of shape.
    whole.transpose();  // a record that gives the stored size of a turned picture
  }
  auto standIn = std::make_shared<TPictureDocument>();
  standIn->Record = record;
  standIn->Read = true;
  standIn->Stored.FileName = item.FileName;
  standIn->Stored.FileSize = item.FileSize;
  standIn->Image = picture;
  standIn->Facts.Decoded = true;
  standIn->Facts.Width = whole.width();
  standIn->Facts.Height = whole.height();
  // Both fields are set before the request is made, because PictureArrived tests them and would
  // drop an answer that came back at once.
  FShownDoc = standIn;
  FStandIn = true;
  FViewPort->Quietly([&] { ImageView->SetPicture(picture, standIn->Facts, whole); });
  FSource->Request(record, TPictureLevel::Fitted, [this, record](TDocumentPtr doc) {
    GuardEvent("picture arrived", [&] { PictureArrived(record, doc); });
  });
  return true;
}

void TFullScreen::PictureArrived(int32_t record, const TDocumentPtr& doc) {
  if (!FStandIn || !FShownDoc || FShownDoc->Record != record) return;
  // Has to be false before ShownPicture is called below, which passes the flag on to the logic.
  FStandIn = false;
  FShownDoc = doc;
  ImageView->LockPainting();
  SetViewPicture(doc);
  FLogic->PictureArrived(ShownPicture());
  ImageView->UnlockPainting();
}

void TFullScreen::PreloadImages(const std::vector<TPositionWish>& wishes) {
  std::vector<TPictureWish> pictures;
  for (const TPositionWish& wish : wishes) {
    const int32_t record = RecordOf(wish.Position);
    // Positions without a record are left out. The others keep their order, so the source receives
    // the wishes in the order the logic gave them.
    if (record < 0) continue;
    pictures.push_back(
        {record, wish.Level == TBrowserLevel::Whole ? TPictureLevel::Full : TPictureLevel::Fitted});
  }
  FSource->Preload(pictures);
}

void TFullScreen::AskWholePicture() {
  if (!FShownDoc || FStandIn || FShownDoc->Level == TPictureLevel::Full) return;
  const int32_t record = FShownDoc->Record;
  FSource->Request(record, TPictureLevel::Full, [this, record](TDocumentPtr doc) {
    GuardEvent("whole picture", [&] {
      // Checked again when the answer comes, as the user may have moved to another picture in the
      // meantime. A failed decoding leaves the fitted raster in the view.
      if (!FShownDoc || FStandIn || FShownDoc->Record != record || !doc->Facts.Decoded) return;
      FShownDoc = doc;
      ImageView->SetRaster(doc->Image);
    });
  });
}

// The waiting counterpart of AskWholePicture, for MakeMagnifiedCopy, which needs the pixels before
// it can go on.
void TFullScreen::EnsureWholePicture() {
  if (!FShownDoc || FShownDoc->Level == TPictureLevel::Full) return;
  TDocumentPtr doc = FSource->Get(FShownDoc->Record, TPictureLevel::Full);
  if (FStandIn) {  // the magnifier wants the pixels now: the picture arrives here
    PictureArrived(FShownDoc->Record, doc);
    return;
  }
  if (!doc->Facts.Decoded) return;
  FShownDoc = doc;
  ImageView->SetRaster(doc->Image);
}

void TFullScreen::ImageViewDrawBackBuffer(QPainter& p) {
  // The first image is on screen: the thumbnails decode from now on, so they never
  // hold it up.
  if (!ListView->DecodingStarted())
    QTimer::singleShot(0, ListView, [strip = ListView] {
      // Several paints can each queue this call before the first one runs, so the state is tested
      // again here and only the first starts the decoding.
      if (!strip->DecodingStarted()) strip->StartDecoding();
    });
  if (FLogic->CurIndex < 0) return;  // an empty show: no facts to tell
  const std::string text =
      FactLineText(FCataloguePort->CurFileName(), ImageView->PictureWidth(),
                   ImageView->PictureHeight(), FCataloguePort->CurFileSize(), FLogic->CurIndex,
                   FCatalogue.ImageCount(), FLogic->Viewport().Zoom());
  // The painter belongs to the view, so its font, pen and background mode are put back after the
  // text is drawn.
  p.save();
  QFont f("Verdana");
  f.setPixelSize(13);  // 10 points
  p.setFont(f);
  p.setPen(QColor(0, 255, 0));
  p.setBackgroundMode(Qt::TransparentMode);
  // Broken at word boundaries; an ampersand is an ordinary character.
  p.drawText(QRect(4, 2, ImageView->width() - 6 - 4, 100 - 2),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(text));
  p.restore();
}

void TFullScreen::PaintBoxPaint(QPainter& p) {
  const int W = PaintPanel->width(), H = PaintPanel->height();
  p.fillRect(0, 0, W, H, ImageView->BackgroundColor());
  const QImage& pic = ImageView->Picture();
  // Only the whole picture is magnified (its copy is made first).
  if (pic.isNull() || W <= 0 || H <= 0 || pic.width() != ImageView->PictureWidth()) return;
  const double f = FLogic->MagnifierFactor();
  const QPointF b = ImageView->ScreenToPicture(QPointF(FLogic->MagnifierX, FLogic->MagnifierY));
  // The pointer's place as a fraction of the view: 480 in a view 1920 wide gives 0.25, and the
  // picture point under it is to land a quarter of the way into the panel. The lower bound of 1
  // avoids dividing by zero.
  const double rx = double(FLogic->MagnifierX) / std::max(1, ImageView->width());
  const double ry = double(FLogic->MagnifierY) / std::max(1, ImageView->height());
  const TMagnifierSpan sx = MagnifierSpan(W, pic.width(), f, b.x(), rx);
  const TMagnifierSpan sy = MagnifierSpan(H, pic.height(), f, b.y(), ry);
  if (sx.Len <= 0 || sy.Len <= 0) return;
  // The opposite of MagnifierNeedsCopy. At factor 1 the scaled picture has the picture's own
  // coordinates, so the spans can be read straight from it.
  const bool direct = f == 1 && !ImageView->HasAlpha();
  const QImage& source = direct || MagnifiedCopy.isNull() ? pic : MagnifiedCopy;
  // Without the copy it needs, the panel shows only the background. Reading the unscaled picture
  // with spans meant for the scaled one would give the wrong part.
  if (!direct && MagnifiedCopy.isNull()) return;
  p.drawImage(QPoint(sx.Dst, sy.Dst), source, QRect(sx.Src, sy.Src, sx.Len, sy.Len));
}

void TFullScreen::ClipCursorToImage(bool on) {
  // X11 has no confinement a window can ask for without a grab: the pointer is held by
  // moving it back inside ClipRect on every move (ClampPointer).
  Clipping = false;
  // The old state is dropped before the checks, so switching off and the early return below both
  // leave the pointer free. A picture under 2 pixels on both sides gives no area worth holding it
  // in.
  ClipRect = QRect();
  if (!on || (ImageView->PictureWidth() < 2 && ImageView->PictureHeight() < 2)) return;
  const QPointF a = ImageView->PictureToScreen(QPointF(0, 0));
  // The far corner is the last pixel and not the size: a 4000 x 3000 picture ends at 3999, 2999.
  // Both corners are then mapped to global coordinates, in which QCursor reports the pointer.
  const QPointF z = ImageView->PictureToScreen(
      QPointF(ImageView->PictureWidth() - 1, ImageView->PictureHeight() - 1));
  const QPoint ga = ImageView->mapToGlobal(a.toPoint());
  const QPoint gz = ImageView->mapToGlobal(z.toPoint());
  ClipRect = QRect(ga, gz).normalized();
  Clipping = true;
}

bool TFullScreen::ClampPointer() {
  if (!Clipping || ClipRect.isEmpty()) return false;
  const QPoint pos = QCursor::pos();
  // right() and bottom() of a QRect are the last positions inside it, so the result stays within
  // the rectangle. The test for an empty one above also keeps the lower bound of each clamp from
  // exceeding the upper.
  const QPoint held(std::clamp(pos.x(), ClipRect.left(), ClipRect.right()),
                    std::clamp(pos.y(), ClipRect.top(), ClipRect.bottom()));
  if (held == pos) return false;
  QCursor::setPos(held);
  return true;
}

// The filter sits on the application and sees the events of all its objects, so each part first
// checks whom the event is for. Returning true withholds the event from its receiver, false lets
// it through.
bool TFullScreen::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Key preview over every control of this window.
  if (type == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this) {
      auto* k = static_cast<QKeyEvent*>(event);
      bool closed = false;
      GuardEvent("FormKeyDown",
                 [&] { closed = FLogic->FormKeyDown(KeyOf(*k), ModifiersOf(k->modifiers())); });
      // A key that closed the window goes no further. Any other key continues, and when the view
      // has the focus it reaches ImageViewKeyDown below as well.
      if (closed) return true;
    }
  }
  if (watched != ImageView) return QDialog::eventFilter(watched, event);

  bool handled = false;
  GuardEvent("ImageView", [&] {
    switch (type) {
      case QEvent::Resize:  // before the view's own handler: the logic clamps first
        ReportViewSize();
        break;
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        FLogic->ImageViewKeyDown(KeyOf(*k), ModifiersOf(k->modifiers()));
        handled = true;
        break;
      }
      case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        // Holding a key down makes Qt send repeated release and press pairs. The repeated releases
        // are dropped so the logic learns of the real one only.
        if (!k->isAutoRepeat()) FLogic->ImageViewKeyUp(KeyOf(*k), ModifiersOf(k->modifiers()));
        handled = true;
        break;
      }
      case QEvent::Wheel: {
        auto* wh = static_cast<QWheelEvent*>(event);
        const int dy = wh->angleDelta().y();
        // A purely sideways turn has no vertical part and is swallowed without a step. A negative
        // value, the wheel turned towards the user, is passed as true.
        if (dy != 0) FLogic->ImageViewMouseWheel(dy < 0, ModifiersOf(wh->modifiers()));
        handled = true;  // the view's own wheel never runs
        break;
      }
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        // handled stays false for presses, so the view gets the event afterwards and can begin a
        // drag of its own.
        if (m->button() == Qt::LeftButton)
          FLogic->ImageViewMouseDown(TMouseButton::Left, int(m->position().x()),
                                     int(m->position().y()));
        break;
      }
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (FLogic->MagnifierOn && ClampPointer()) {
          handled = true;  // the move back inside brings its own event
          break;
        }
        FLogic->ImageViewMouseMove(int(m->position().x()), int(m->position().y()),
                                   m->buttons() != Qt::NoButton, ModifiersOf(m->modifiers()));
        break;
      }
      case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        // Buttons other than right and middle come out as Left here, so the test below admits just
        // the three real ones. A side button would otherwise count as a left release.
        const TMouseButton b = m->button() == Qt::RightButton    ? TMouseButton::Right
                               : m->button() == Qt::MiddleButton ? TMouseButton::Middle
                                                                 : TMouseButton::Left;
        if (m->button() == Qt::LeftButton || m->button() == Qt::RightButton ||
            m->button() == Qt::MiddleButton)
          FLogic->ImageViewMouseUp(b, int(m->position().x()), int(m->position().y()));
        break;
      }
      case QEvent::MouseButtonDblClick:
        // Qt sends a double click in place of the second press, and its release still follows, so
        // ImageViewMouseUp is called once more after this.
        FLogic->ImageViewDblClick();
        handled = true;
        break;
      default:
        break;
    }
  });
  return handled;
}

void RunBrowserWindow(TMediaCatalogue& catalogue, const TSSExeSettings& settings, QScreen* screen,
                      TMusicPort* music, TPictureSource* source) {
  GuardEvent("RunBrowserWindow", [&] {
    auto window =
        std::make_unique<TFullScreen>(catalogue, settings, screen, music, nullptr, source);
    window->LoadThumbnails();
    window->exec();
    TBusyCursor busy;
    // Destroyed explicitly while the busy cursor is up and still inside the guard, and not later
    // when the pointer goes out of scope.
    window.reset();
  });
}

}  // namespace qv
