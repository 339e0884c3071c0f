// The thumbnail strip (ListView): one owner-drawn item per image in stored order, laid
// out left to right at a spacing of 138, scrolled horizontally. Items carry the
// thumbnail record (TMyMCThumbnail); their pictures are decoded on worker threads, the
// visible ones first, and each item repaints when its picture arrives.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "browser/strip_rules.h"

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

// The picture of a thumbnail at the size it is drawn: scaled to fit 120 x 90 without a
// filter, so a paint is a plain copy. Null when it cannot be decoded. Thread-safe.
QImage DecodeThumbnail(const std::vector<uint8_t>& data);

class TThumbStrip : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TThumbStrip(QWidget* parent = nullptr);
  // Stops the decoding and waits for the workers.
  ~TThumbStrip() override;

  // LoadThumbnails: reads the ImageCount thumbnail records through the catalogue. Returns
  // the sum of the stored file sizes. Their pictures decode once StartDecoding is called.
  int64_t LoadThumbnails(TMediaCatalogue& catalogue);
  // Adds records directly (tests and benchmarks): data is each record's "thumbdata".
  void AddItem(TMyMCThumbnail record, std::vector<uint8_t> data);
  void StartDecoding();
  bool DecodingStarted() const { return FDecodingStarted; }
  // Whether every picture has been decoded (or failed to).
  bool AllDecoded() const;
  // Waits for the workers (tests and benchmarks), then delivers their results.
  void WaitForDecoding();

  int Count() const { return int(FItems.size()); }
  const TMyMCThumbnail& Item(int i) const { return FItems[size_t(i)].Record; }
  // The item's picture as the strip draws it, decoded now when the workers have not come
  // to it yet (a thumbnail is small); null when there is none.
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
    std::shared_ptr<const std::vector<uint8_t>> Data;  // "thumbdata" until decoded
    bool Selected = false;
    bool Done = false;
  };
  void DrawItem(QPainter& p, int index);
  void Delivered(int index, QImage picture);
  // Takes the workers' results (queued by name from the workers, so no state of ours
  // rides in Qt's event).
  Q_INVOKABLE void DeliverResults();
  void UpdateScrollRange();
  int ItemAt(QPoint viewportPos) const;

  std::vector<TItem> FItems;
  int FFocused = -1;
  QImage FInfoStrip;  // the size-and-type line, 120 x 12
  QThreadPool FPool;
  std::shared_ptr<std::atomic_bool> FCancel;
  std::mutex FResultsLock;
  std::vector<std::pair<int, QImage>> FResults;  // decoded, not yet delivered
  int FPending = 0;
  bool FDecodingStarted = false;
};

}  // namespace qv
