// The image browser window (TFullScreen): a borderless window over one monitor with
// the image view filling it, the thumbnail strip and status line across the top, the
// information panel parked at the right edge and the magnifier over the view. The
// decisions live in TFullScreenLogic; this class binds it to the widgets.
#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <functional>
#include <memory>

#include "app/catalogue.h"
#include "app/settings_record.h"
#include "browser/full_screen_logic.h"
#include "music/music_port.h"

class QCheckBox;
class QLabel;
class QScreen;
class QToolButton;

namespace qv {

class TImageView;
class TInfoPanel;
class TPictureSource;
class TThumbStrip;
struct TPictureDocument;

class TFullScreen : public QDialog {
  Q_OBJECT
 public:
  // The catalogue (opened for the browser: images in stored order, thumbnails, music)
  // and settings are borrowed for the window's life. screen: the monitor to cover
  // (null: the primary one). music: borrowed; null plays the catalogue's tracks
  // through Qt Multimedia when the show has music.
  // source: where the pictures come from (borrowed, fitted to this screen); null
  // makes one.
  TFullScreen(TMediaCatalogue& catalogue, const TSSExeSettings& settings, QScreen* screen,
              TMusicPort* music = nullptr, QWidget* parent = nullptr,
              TPictureSource* source = nullptr);
  ~TFullScreen() override;

  // Fills the strip from the catalogue's thumbnails (their pictures decode meanwhile).
  void LoadThumbnails();

  TFullScreenLogic& Logic() { return *FLogic; }
  int CurIndex() const { return FLogic->CurIndex; }
  TPictureSource& Source() { return *FSource; }
  // The document of the picture shown (null when none is).
  const std::shared_ptr<const TPictureDocument>& Shown() const { return FShownDoc; }

  // The components, named as the window's form names them.
  TImageView* ImageView;
  QWidget* PaintPanel;  // the magnifier, drawn by PaintBoxPaint
  TInfoPanel* InfoPanel;
  QWidget* TopPanel;
  TThumbStrip* ListView;
  QLabel* Panel2;
  QToolButton* CloseButton;
  QCheckBox* ChkMusic;

  // The magnifier's scaled picture; valid while the logic says so.
  QImage MagnifiedCopy;
  QRect ClipRect;  // screen rectangle the pointer is held in; empty when free
  bool Clipping = false;

  // Draws the fact line on the view's painter.
  void ImageViewDrawBackBuffer(QPainter& p);
  void PaintBoxPaint(QPainter& p);
  void UpdateStatusLine() { FLogic->UpdateStatusLine(); }

 protected:
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void closeEvent(QCloseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  class TViewPort;
  class TFramePort;
  class TCataloguePort;
  void CloseButtonClick();
  void FillInfoPanel();
  // The view's size and pixel ratio, told to the logic.
  void ReportViewSize();
  // The record at a position of the play order (-1 outside it): the one place the
  // window turns the logic's positions into records.
  int32_t RecordOf(int position) const;
  // What the view holds, as the logic is told it.
  TShownPicture ShownPicture() const;
  // The catalogue port's ShowPosition: a new position is shown fitted (ShowImage); the
  // whole picture is asked for when the level says so.
  TShownPicture ShowPosition(int position, TBrowserLevel level);
  // Shows the image at a strip position: fitted to the screen from the cache when it was
  // decoded ahead, else its thumbnail until a worker has decoded it (the first picture of
  // the window is decoded at once).
  void ShowImage(int index, int32_t record);
  // Puts the document's picture into the view, or the blank picture when it has none.
  void SetViewPicture(const std::shared_ptr<const TPictureDocument>& doc);
  // Shows the thumbnail of the image at a strip position, enlarged to the picture's size,
  // and asks the source for the picture; false (nothing shown) without a usable size.
  bool ShowStandIn(int index, int32_t record);
  // The picture a stand-in waited for: shown in its place (unless another was chosen
  // meanwhile).
  void PictureArrived(int32_t record, const std::shared_ptr<const TPictureDocument>& doc);
  void PreloadImages(const std::vector<TPositionWish>& wishes);
  // Asks the source for the whole picture shown, which swaps in without moving when
  // decoded (not for a stand-in, whose picture comes first).
  void AskWholePicture();
  // The whole picture now (the magnifier reads its pixels).
  void EnsureWholePicture();
  void ClipCursorToImage(bool on);
  bool ClampPointer();

  TMediaCatalogue& FCatalogue;
  const TSSExeSettings& FSettings;
  TMusicPort* FMusic;
  std::unique_ptr<TMusicPort> FOwnMusic;  // the music played when none was given
  std::unique_ptr<TViewPort> FViewPort;
  std::unique_ptr<TFramePort> FFramePort;
  std::unique_ptr<TCataloguePort> FCataloguePort;
  std::unique_ptr<TFullScreenLogic> FLogic;
  std::unique_ptr<TPictureSource> FOwnSource;
  TPictureSource* FSource = nullptr;
  std::shared_ptr<const TPictureDocument> FShownDoc;
  bool FStandIn = false;     // FShownDoc is a thumbnail standing in for the picture
  bool FFirstShown = false;  // a picture was shown since the window opened
  bool FShown = false;
  bool FClosing = false;
};

// Creates the browser on screen, loads its strip, runs it modally and frees it.
// source: the program's picture source, or null for one of the window's own.
void RunBrowserWindow(TMediaCatalogue& catalogue, const TSSExeSettings& settings, QScreen* screen,
                      TMusicPort* music = nullptr, TPictureSource* source = nullptr);

}  // namespace qv
