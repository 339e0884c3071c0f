// The thumbnail strip (ListView): one owner-drawn item per image in stored order, laid
// out left to right at a spacing of 138, scrolled horizontally. Items carry the
// thumbnail record (TMyMCThumbnail); their pictures come from the picture source's
// thumbnail level (picture/picture_source.h), asked for the focused item first, then the
// visible ones, then the rest, and each item repaints when its picture arrives.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "browser/strip_rules.h"
#include "picture/picture_source.h"

namespace qv {

class TMediaCatalogue;

// One thumbnail record.
struct TMyMCThumbnail {
  std::string FileName;
  std::string DisplayName;  // computed at the first drawing, then kept
  int Width = 0;
  int Height = 0;
  int FileSize = 0;
  int ImageType = 0;
  QImage Bitmap;  // already scaled to its drawn size; null when not (yet) decoded
};

// A thumbnail document's picture at the size the strip draws it: scaled to fit 120 x 90
// without a filter, so a paint is a plain copy. Null when it did not decode.
QImage StripPicture(const TPictureDocument& doc);

class TThumbStrip : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TThumbStrip(QWidget* parent = nullptr);
  // Answers of the source still to come are dropped when the strip is gone; the strip
  // never calls the source from here (it may be gone already).
  ~TThumbStrip() override;

  // The source the pictures are asked from (borrowed; set before StartDecoding). Without
  // one, items have no pictures.
  void UseSource(TPictureSource* source) { FSource = source; }
  // LoadThumbnails: reads the ImageCount thumbnail records' facts through the catalogue
  // (item n shows record n). Returns the sum of the stored file sizes. Their pictures are
  // asked for once StartDecoding is called.
  int64_t LoadThumbnails(TMediaCatalogue& catalogue);
  // Adds an item directly (tests and benchmarks): its facts and the picture it shows.
  void AddItem(TMyMCThumbnail record, TPictureKey key);
  void StartDecoding();
  bool DecodingStarted() const { return FDecodingStarted; }
  // Whether every picture has arrived (or failed to).
  bool AllDecoded() const;
  // Waits for the source (tests and benchmarks), then takes its answers.
  void WaitForDecoding();

  int Count() const { return int(FItems.size()); }
  const TMyMCThumbnail& Item(int i) const { return FItems[size_t(i)].Record; }
  // The item's picture as the strip draws it, taken from the source now when it has not
  // arrived yet (a thumbnail is small); null when there is none.
  QImage ThumbnailPicture(int i) const;
  int FocusedIndex() const { return FFocused; }
  bool IsSelected(int i) const { return FItems[size_t(i)].Selected; }
  // Clears the selection, focuses item index and selects it when select, and raises
  // OnChange, also for the item focused already.
  void SelectThumbnail(int index, bool select);
  void ClearThumbnailSelection();
  void MakeVisible(int index);
  // The item's cells in viewport coordinates.
  TIntRect IconCell(int index) const;
  TIntRect LabelCell(int index) const;
  int ViewOrigin() const;

  // ListViewChange: an item became the focused one.
  std::function<void(int index)> OnChange;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool viewportEvent(QEvent*) override;

 private:
  struct TItem {
    TMyMCThumbnail Record;
    TPictureKey Key;
    bool Selected = false;
    bool Done = false;
  };
  void DrawItem(QPainter& p, int index);
  void Delivered(int index, const TPictureDocument& doc);
  void UpdateScrollRange();
  int ItemAt(QPoint viewportPos) const;

  std::vector<TItem> FItems;
  int FFocused = -1;
  QImage FInfoStrip;  // the size-and-type line, 120 x 12
  TPictureSource* FSource = nullptr;
  bool FDecodingStarted = false;
};

}  // namespace qv
