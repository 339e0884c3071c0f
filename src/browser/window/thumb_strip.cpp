#include "browser/window/thumb_strip.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/catalogue.h"
#include "app/package_schema.h"
#include "base/failure_guard.h"
#include "browser/browser_keys.h"
#include "picture/picture_reader.h"
#include "picture/pool_task.h"
#include "ui/key_input.h"

namespace qv {

namespace {
constexpr int kIconCellTop = 2;
constexpr int kIconCellHeight = 124;
constexpr int kLabelCellHeight = 16;
}  // namespace

QImage DecodeThumbnail(const std::vector<uint8_t>& data) {
  // Qt's own reader (turning JPEG and TIFF upright) serves the usual formats without
  // reading metadata the strip does not show; the picture reader takes the rest.
  QImage picture;
  {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    picture = reader.read();
  }
  if (picture.isNull()) {
    TPicture pic = ReadPicture(data);
    if (!pic.Facts.Decoded) return {};
    picture = std::move(pic.Image);
  }
  if (picture.isNull()) return {};
  const TIntRect r = ThumbPictureRect(picture.width(), picture.height(), 0, 0);
  if (r.Width <= 0 || r.Height <= 0) return {};
  QImage scaled = picture.scaled(r.Width, r.Height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // Opaque thumbnails need no alpha: a third less memory for a large show.
  return scaled.hasAlphaChannel() ? scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                  : scaled.convertToFormat(QImage::Format_RGB888);
}

TThumbStrip::TThumbStrip(QWidget* parent)
    : QAbstractScrollArea(parent), FCancel(std::make_shared<std::atomic_bool>(false)) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(true);
  QPalette pal = viewport()->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::Base, Qt::white);
  viewport()->setPalette(pal);
  horizontalScrollBar()->setSingleStep(kStripSpacingX / 2);
  FInfoStrip = QImage(kThumbBoxWidth, 12, QImage::Format_RGB32);
  FPool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

TThumbStrip::~TThumbStrip() {
  FCancel->store(true);
  WaitPoolIdle(FPool);
}

int64_t TThumbStrip::LoadThumbnails(TMediaCatalogue& catalogue) {
  int64_t total = 0;
  for (int n = 0; n < catalogue.ImageCount(); ++n) {
    // A record that cannot be read still gets its item, drawn without a picture.
    TStoredThumbnail stored;
    catalogue.ReadThumbnail(n, stored);
    TMyMCThumbnail record;
    record.FileName = stored.FileName;
    record.Width = stored.Width;
    record.Height = stored.Height;
    record.FileSize = int(stored.FileSize);
    record.ImageType = stored.ImageType;
    total += record.FileSize;
    AddItem(std::move(record), std::move(stored.Data));
  }
  return total;
}

void TThumbStrip::AddItem(TMyMCThumbnail record, std::vector<uint8_t> data) {
  TItem item;
  item.Record = std::move(record);
  item.Data = std::make_shared<const std::vector<uint8_t>>(std::move(data));
  FItems.push_back(std::move(item));
  UpdateScrollRange();
}

void TThumbStrip::StartDecoding() {
  FDecodingStarted = true;
  // Visible items first, then the rest from left to right.
  const int first = std::max(0, ViewOrigin() / kStripSpacingX);
  const int visible = viewport()->width() / kStripSpacingX + 2;
  std::vector<int> order;
  order.reserve(FItems.size());
  for (int i = first; i < Count() && i < first + visible; ++i) order.push_back(i);
  for (int i = 0; i < Count(); ++i)
    if (i < first || i >= first + visible) order.push_back(i);
  std::vector<int> todo;
  for (int i : order) {
    if (FItems[size_t(i)].Done) continue;
    if (!FItems[size_t(i)].Data || FItems[size_t(i)].Data->empty()) {
      FItems[size_t(i)].Done = true;
      continue;
    }
    todo.push_back(i);
  }
  if (todo.empty()) return;
  // Workers take the next index from one shared counter, so the order holds.
  struct TQueue {
    std::vector<int> Order;
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> Data;
    std::atomic<size_t> Next{0};
  };
  auto queue = std::make_shared<TQueue>();
  queue->Order = todo;
  for (int i : todo) queue->Data.push_back(FItems[size_t(i)].Data);
  FPending += int(todo.size());
  const int workers = std::min<int>(FPool.maxThreadCount(), int(todo.size()));
  TThumbStrip* self = this;
  auto cancel = FCancel;
  const size_t urgent = size_t(std::min<int>(visible, int(todo.size())));
  for (int w = 0; w < workers; ++w) {
    StartPoolTask(FPool, [queue, cancel, self, urgent] {
      // Results go back in small batches (the visible ones at once), so the GUI thread
      // spends its time on a few repaints rather than one per thumbnail.
      std::vector<std::pair<int, QImage>> batch;
      auto send = [&] {
        if (batch.empty()) return;
        bool first;
        {
          std::lock_guard lock(self->FResultsLock);
          first = self->FResults.empty();
          for (auto& r : batch) self->FResults.push_back(std::move(r));
        }
        batch.clear();
        // The strip waits for its workers before it goes, so it is alive here; a call
        // still queued when it goes is dropped with it.
        if (first) QMetaObject::invokeMethod(self, "DeliverResults", Qt::QueuedConnection);
      };
      for (;;) {
        if (cancel->load()) return;
        const size_t k = queue->Next.fetch_add(1);
        if (k >= queue->Order.size()) break;
        QImage picture = SwallowFailuresOr(QImage(), "DecodeThumbnail",
                                           [&] { return DecodeThumbnail(*queue->Data[k]); });
        batch.emplace_back(queue->Order[k], std::move(picture));
        if (k < urgent || batch.size() >= 16) send();
      }
      send();
    });
  }
}

void TThumbStrip::DeliverResults() {
  std::vector<std::pair<int, QImage>> done;
  {
    std::lock_guard lock(FResultsLock);
    done.swap(FResults);
  }
  for (auto& [index, picture] : done) Delivered(index, std::move(picture));
}

void TThumbStrip::Delivered(int index, QImage picture) {
  if (index < 0 || index >= Count()) return;
  TItem& item = FItems[size_t(index)];
  if (item.Done) return;
  item.Done = true;
  item.Record.Bitmap = std::move(picture);
  item.Data.reset();
  --FPending;
  const TIntRect cell = IconCell(index);
  viewport()->update(cell.Left, cell.Top, cell.Width, cell.Height);
}

QImage TThumbStrip::ThumbnailPicture(int i) const {
  if (i < 0 || i >= Count()) return {};
  const TItem& item = FItems[size_t(i)];
  if (item.Done || !item.Data || item.Data->empty()) return item.Record.Bitmap;
  return SwallowFailuresOr(QImage(), "DecodeThumbnail",
                           [&] { return DecodeThumbnail(*item.Data); });
}

bool TThumbStrip::AllDecoded() const {
  return std::all_of(FItems.begin(), FItems.end(), [](const TItem& i) { return i.Done; });
}

void TThumbStrip::WaitForDecoding() {
  WaitPoolIdle(FPool);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  DeliverResults();
}

int TThumbStrip::ViewOrigin() const {
  return horizontalScrollBar()->value();
}

TIntRect TThumbStrip::IconCell(int index) const {
  return {index * kStripSpacingX - ViewOrigin(), kIconCellTop, kStripSpacingX, kIconCellHeight};
}

TIntRect TThumbStrip::LabelCell(int index) const {
  return {index * kStripSpacingX - ViewOrigin(), kIconCellTop + kIconCellHeight, kStripSpacingX,
          kLabelCellHeight};
}

void TThumbStrip::UpdateScrollRange() {
  const int content = Count() * kStripSpacingX;
  horizontalScrollBar()->setRange(0, std::max(0, content - viewport()->width()));
  horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
}

void TThumbStrip::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollRange();
}

bool TThumbStrip::viewportEvent(QEvent* e) {
  return QAbstractScrollArea::viewportEvent(e);
}

void TThumbStrip::ClearThumbnailSelection() {
  for (TItem& item : FItems) item.Selected = false;
  viewport()->update();
}

void TThumbStrip::SelectThumbnail(int index, bool select) {
  if (index < 0 || index >= Count()) return;
  ClearThumbnailSelection();
  if (select) FItems[size_t(index)].Selected = true;
  MakeVisible(index);
  // Clearing and setting the selection changes the focused item's state even when it
  // was focused already: that counts as a change too (the status line is rewritten).
  FFocused = index;
  viewport()->update();
  if (OnChange) OnChange(index);
}

void TThumbStrip::MakeVisible(int index) {
  if (index < 0 || index >= Count()) return;
  const int left = index * kStripSpacingX;
  QScrollBar* bar = horizontalScrollBar();
  if (left < bar->value())
    bar->setValue(left);
  else if (left + kStripSpacingX > bar->value() + viewport()->width())
    bar->setValue(left + kStripSpacingX - viewport()->width());
}

int TThumbStrip::ItemAt(QPoint pos) const {
  if (pos.y() < kIconCellTop || pos.y() >= kIconCellTop + kIconCellHeight + kLabelCellHeight)
    return -1;
  const int x = pos.x() + ViewOrigin();
  if (x < 0) return -1;
  const int index = x / kStripSpacingX;
  return index < Count() ? index : -1;
}

void TThumbStrip::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const int index = ItemAt(e->position().toPoint());
    if (index >= 0) SelectThumbnail(index, true);
  }
  QAbstractScrollArea::mousePressEvent(e);
}

void TThumbStrip::mouseMoveEvent(QMouseEvent* e) {
  // ListViewMouseMove: the strip takes the keyboard while the application is active.
  if (!hasFocus() && QApplication::activeWindow()) setFocus();
  QAbstractScrollArea::mouseMoveEvent(e);
}

void TThumbStrip::keyPressEvent(QKeyEvent* e) {
  const std::optional<TStripCommand> command =
      FindBinding(StripKeyTable(), KeyOf(*e), ModifiersOf(e->modifiers()));
  if (!command) {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  SelectThumbnail(
      StripTarget(*command, FFocused, Count(), viewport()->width() / kStripSpacingX), true);
  e->accept();
}

void TThumbStrip::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  for (int i = 0; i < Count(); ++i) {
    const TIntRect cell = IconCell(i);
    if (!ThumbItemPainted(cell.Left + ViewOrigin(), ViewOrigin(), viewport()->width())) continue;
    SwallowFailures("DrawItem", [&] { DrawItem(p, i); });
  }
}

void TThumbStrip::DrawItem(QPainter& p, int index) {
  TItem& item = FItems[size_t(index)];
  const QColor listColour = viewport()->palette().color(QPalette::Window);
  const TIntRect frame = ThumbFrame(IconCell(index));
  if (frame.Width <= 0) return;

  // Frame: a rounded rectangle filled with the list's colour.
  const TFrameStyle style = ThumbFrameStyle(index == FFocused, item.Selected);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(QColor(style.R, style.G, style.B));
  pen.setWidth(style.PenWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(listColour);
  p.drawRoundedRect(QRect(frame.Left, frame.Top, frame.Width - 1, frame.Height - 1),
                    style.Corner / 2.0, style.Corner / 2.0);
  p.restore();

  // Picture, already at its drawn size.
  const TMyMCThumbnail& r = item.Record;
  if (!r.Bitmap.isNull()) {
    const int dw = r.Bitmap.width(), dh = r.Bitmap.height();
    p.drawImage(QPoint(frame.Left + 5 + (kThumbBoxWidth - dw) / 2,
                       frame.Top + 8 + (kThumbBoxHeight - dh) / 2),
                r.Bitmap);
  }

  // Size-and-type line.
  FInfoStrip.fill(listColour);
  {
    QPainter sp(&FInfoStrip);
    QFont f("Verdana");
    f.setPixelSize(9);  // 7 points
    sp.setFont(f);
    sp.setPen(QColor(80, 80, 80));
    const TSizeLine line = ThumbSizeLine(r.Width, r.Height, r.ImageType);
    const QRect box(0, 0, kSizeLineRight, FInfoStrip.height());
    if (!line.Left.empty())
      sp.drawText(QRect(2, 0, kThumbBoxWidth - 2, FInfoStrip.height()),
                  Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(line.Left));
    if (!line.Right.empty())
      sp.drawText(box, Qt::AlignRight | Qt::AlignTop, QString::fromStdString(line.Right));
  }
  p.drawImage(QPoint(frame.Left + 5, frame.Top + 99), FInfoStrip);

  // Name, shortened once.
  const TIntRect label = LabelCell(index);
  if (label.Width > 5) {
    const QRect box(label.Left + (label.Width - kThumbBoxWidth) / 2, label.Top, kThumbBoxWidth,
                    label.Height);
    const QFontMetrics fm(font());
    if (item.Record.DisplayName.empty())
      item.Record.DisplayName = ShortenName(item.Record.FileName, [&](std::string_view s) {
        return fm.horizontalAdvance(QString::fromUtf8(s.data(), qsizetype(s.size())));
      });
    const QString name = QString::fromStdString(item.Record.DisplayName);
    const int offset = std::max(0, (kThumbBoxWidth - fm.horizontalAdvance(name)) / 2);
    p.save();
    p.setClipRect(box);
    p.setPen(Qt::black);
    p.drawText(QPoint(box.left() + offset, box.top() + fm.ascent()), name);
    p.restore();
  }
}

}  // namespace qv
